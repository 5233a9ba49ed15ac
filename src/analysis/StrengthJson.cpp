/*
 * Builds one indented JSON document from a file snapshot, the parsed data and a finished analysis.
 * StrengthJson assembles the root, and helper functions each turn one part into a nested object:
 * the file, one object per group, the fatigue result and the excluded rows. Numbers pass through
 * PutNumber, so a missing or non-finite value becomes null with a "<key>_reason" string beside it
 * instead of an invalid JSON number. Enum values are written as fixed lowercase words, so readers
 * of the JSON do not depend on the enums' order.
 */
#include "analysis/StrengthJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace Analysis {

namespace {

// Sets `key` to the number, or to null with "<key>_reason" beside it.
void PutNumber(QJsonObject& object, const QString& key, std::optional<double> value,
               const QString& reason) {
    // JSON has no NaN or infinity, so only a present, finite value is written as a number; for
    // example, +inf becomes null.
    if (value && std::isfinite(*value)) {
        object.insert(key, *value);
        return;
    }
    object.insert(key, QJsonValue::Null);
    // The caller's reason is used only when the value is absent; a non-finite value always gets
    // the fixed text instead.
    object.insert(key + "_reason", value ? QString("not a finite number") : reason);
}

void PutFigure(QJsonObject& object, const QString& key, const Figure& figure) {
    PutNumber(object, key, figure.value, QString::fromStdString(figure.reason));
}

// A plain double is always present, so it can only become null when it is not finite, and the
// empty reason is never written.
void PutValue(QJsonObject& object, const QString& key, double value) {
    PutNumber(object, key, value, QString());
}

QString QuantityName(Quantity quantity) {
    // Any quantity other than Strain is named "stress".
    return quantity == Quantity::Strain ? "strain" : "stress";
}

QString GroupingName(Grouping grouping) {
    switch (grouping) {
    case Grouping::SetRate: return "rate";
    case Grouping::Comment: return "comment";
    case Grouping::None: return "none";
    }
    // Reached only for a value outside the listed enumerators, which gives an empty string.
    return QString();
}

QString LayoutName(FileLayout layout) {
    switch (layout) {
    case FileLayout::Bend: return "bend";
    case FileLayout::ProofBend: return "proof bend";
    case FileLayout::Tension: return "tension";
    }
    return QString();
}

QString RateKindName(RateKind kind) {
    switch (kind) {
    case RateKind::BendSpeed: return "bend speed";
    case RateKind::TensionSpeed: return "tension speed";
    case RateKind::StressRate: return "stress rate";
    case RateKind::StrainRate: return "strain rate";
    case RateKind::None: break;
    }
    // None and any unlisted value both fall through to "none".
    return "none";
}

QJsonObject FileObject(const FileSnapshot& snapshot, const StrengthData& data) {
    QJsonObject file;
    file.insert("path", snapshot.path);
    file.insert("sha256", snapshot.sha256);
    // The row count comes from the parsed data, not from the snapshot.
    file.insert("rows", static_cast<qint64>(data.rows.size()));
    file.insert("size", snapshot.size);
    file.insert("last_row", snapshot.lastRow);
    file.insert("modified", snapshot.modified.toString(Qt::ISODateWithMs));
    file.insert("layout", LayoutName(data.layout));
    return file;
}

// Every key of the fit, null with the same reason when there is no fit.
void PutWeibull(QJsonObject& group, const GroupResult& result) {
    QJsonObject mle, mrr;
    // The fit is taken as a pointer once, so each lambda below makes the same single null test.
    const WeibullFit* fit = result.weibull.fit ? &*result.weibull.fit : nullptr;
    // Every null written below needs a reason, so an empty reason from the fit result is replaced
    // by "no fit".
    const Figure none = Figure::Missing(result.weibull.reason.empty() ? "no fit"
                                                                      : result.weibull.reason);
    // value wraps a plain double from the fit into a Figure, while bound returns a Figure that can
    // already be missing on its own; without a fit, both give `none`, so every key is present in
    // both cases.
    auto value = [&](auto get) { return fit ? Figure::Of(get(*fit)) : none; };
    auto bound = [&](auto get) { return fit ? get(*fit) : none; };
    PutFigure(mle, "shape", value([](const WeibullFit& f) { return f.shape.value; }));
    PutFigure(mle, "scale", value([](const WeibullFit& f) { return f.scale.value; }));
    PutFigure(mle, "shape_lower", bound([](const WeibullFit& f) { return f.shape.lower; }));
    PutFigure(mle, "shape_upper", bound([](const WeibullFit& f) { return f.shape.upper; }));
    PutFigure(mle, "scale_lower", bound([](const WeibullFit& f) { return f.scale.lower; }));
    PutFigure(mle, "scale_upper", bound([](const WeibullFit& f) { return f.scale.upper; }));
    // unbiasedShape lives on the group result, not on the fit, so it is hidden whenever there is
    // no fit, even if it was set.
    PutFigure(mle, "shape_unbiased", fit ? result.unbiasedShape : none);
    if (fit)
        mle.insert("log_likelihood", fit->logLikelihood);
    PutFigure(mrr, "shape", value([](const WeibullFit& f) { return f.medianRank.shape; }));
    PutFigure(mrr, "scale", value([](const WeibullFit& f) { return f.medianRank.scale; }));
    PutFigure(mrr, "r2", value([](const WeibullFit& f) { return f.medianRank.r2; }));
    group.insert("mle", mle);
    group.insert("mrr", mrr);
    PutFigure(group, "b1", value([](const WeibullFit& f) { return f.b1.value; }));
    PutFigure(group, "b1_lower", bound([](const WeibullFit& f) { return f.b1.lower; }));
    PutFigure(group, "b1_upper", bound([](const WeibullFit& f) { return f.b1.upper; }));
    PutFigure(group, "b10", value([](const WeibullFit& f) { return f.b10.value; }));
    PutFigure(group, "b10_lower", bound([](const WeibullFit& f) { return f.b10.lower; }));
    PutFigure(group, "b10_upper", bound([](const WeibullFit& f) { return f.b10.upper; }));
    // The group also gets the reason once at its top level, besides each "_reason" key.
    if (!fit)
        group.insert("reason", QString::fromStdString(none.reason));
}

QJsonObject GroupObject(const GroupResult& result) {
    QJsonObject group;
    group.insert("key", result.key);
    group.insert("n", static_cast<qint64>(result.stats.n));
    // With n = 0 there are no statistics, so mean, median, min and max become null with "no rows".
    const bool any = result.stats.n > 0;
    const QString noRows = "no rows";
    auto stat = [&](double v) { return any ? std::optional<double>(v) : std::nullopt; };
    PutNumber(group, "mean", stat(result.stats.mean), noRows);
    PutNumber(group, "median", stat(result.stats.median), noRows);
    // The standard deviation needs two rows: both n = 0 and n = 1 give null with "fewer than 2
    // rows".
    PutNumber(group, "sd", result.stats.n >= 2 ? std::optional(result.stats.standardDeviation)
                                               : std::nullopt,
              "fewer than 2 rows");
    PutNumber(group, "min", stat(result.stats.minimum), noRows);
    PutNumber(group, "max", stat(result.stats.maximum), noRows);
    PutWeibull(group, result);
    // set_rate and median_effective_rate are left out when unset, unlike the statistics, which
    // become null.
    if (result.setRate)
        PutValue(group, "set_rate", *result.setRate);
    group.insert("rate_kind", RateKindName(result.rateKind));
    if (result.medianEffectiveRate)
        PutValue(group, "median_effective_rate", *result.medianEffectiveRate);
    QJsonArray lines;
    for (int line : result.lines) lines.append(line);
    group.insert("lines", lines);
    return group;
}

// The n_d figures are always written; slope, intercept and slope_se appear only when the line was
// computed.
QJsonObject EstimateObject(const FatigueLine& line) {
    QJsonObject estimate;
    PutFigure(estimate, "n_d", line.nd);
    PutFigure(estimate, "n_d_lower", line.ndLower);
    PutFigure(estimate, "n_d_upper", line.ndUpper);
    if (line.computed) {
        PutValue(estimate, "slope", line.slope);
        PutValue(estimate, "intercept", line.intercept);
        PutValue(estimate, "slope_se", line.slopeStandardError);
    }
    estimate.insert("points", static_cast<qint64>(line.points));
    return estimate;
}

// The figure of an estimate, or why there is none: the fatigue result's own
// reason when nothing could be estimated at all.
Figure FatigueFigure(const FatigueResult& fatigue, const Figure& figure) {
    // A non-empty fatigue reason overrides every figure, even one that holds a value.
    if (!fatigue.why.isEmpty())
        return Figure::Missing(fatigue.why.toStdString());
    // A figure with neither a value nor a reason gets "not estimated", so no null is written
    // without a reason.
    if (!figure.value && figure.reason.empty())
        return Figure::Missing("not estimated");
    return figure;
}

QJsonObject FatigueObject(const FatigueResult& fatigue) {
    QJsonObject object;
    object.insert("rate_column", fatigue.rateColumn);
    object.insert("rate_kind", RateKindName(fatigue.rateKind));
    // Only the all-rows estimate contributes its bounds to the summary; the other three give only
    // n_d.
    PutFigure(object, "n_d", FatigueFigure(fatigue, fatigue.allRows.nd));
    PutFigure(object, "n_d_lower", FatigueFigure(fatigue, fatigue.allRows.ndLower));
    PutFigure(object, "n_d_upper", FatigueFigure(fatigue, fatigue.allRows.ndUpper));
    PutFigure(object, "n_d_medians", FatigueFigure(fatigue, fatigue.medians.nd));
    PutFigure(object, "n_d_pooled", FatigueFigure(fatigue, fatigue.pooled.nd));
    PutFigure(object, "n_d_effective_rate", FatigueFigure(fatigue, fatigue.effectiveRate.nd));
    // The top-level reason appears only when the whole fatigue result has one.
    if (!fatigue.why.isEmpty())
        object.insert("reason", fatigue.why);
    QJsonObject estimates;
    // The estimates are written as they are, without the FatigueFigure overrides, so their nulls
    // keep their own reasons.
    estimates.insert("all_rows", EstimateObject(fatigue.allRows));
    estimates.insert("medians", EstimateObject(fatigue.medians));
    estimates.insert("pooled", EstimateObject(fatigue.pooled));
    estimates.insert("effective_rate", EstimateObject(fatigue.effectiveRate));
    object.insert("estimates", estimates);
    return object;
}

}  // namespace

QByteArray StrengthJson(const FileSnapshot& snapshot, const StrengthData& data,
                        const StrengthAnalysis& analysis) {
    QJsonObject root;
    root.insert("file", FileObject(snapshot, data));
    root.insert("quantity", QuantityName(analysis.options.quantity));
    // The unit follows the quantity: percent for strain, otherwise MPa.
    root.insert("unit", analysis.options.quantity == Quantity::Strain ? "%" : "MPa");
    root.insert("grouping", GroupingName(analysis.options.grouping));
    root.insert("confidence", analysis.options.confidence);
    root.insert("conditions", analysis.conditions);
    QJsonArray groups;
    for (const GroupResult& group : analysis.groups) groups.append(GroupObject(group));
    root.insert("groups", groups);
    root.insert("fatigue", FatigueObject(analysis.fatigue));
    QJsonArray excluded;
    for (const ExcludedRow& row : analysis.excluded)
        excluded.append(QJsonObject{{"line", row.line}, {"reason", row.reason}});
    root.insert("excluded", excluded);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace Analysis
