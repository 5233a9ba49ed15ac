/*
 * Turns a StrengthAnalysis into the text of its result table, its notes and its fatigue summary.
 * ResultRowMaker appends a group's cells in the order of ResultColumns (key, count and statistics,
 * then the Weibull figures), and each missing cell shows a dash and can leave a note naming the
 * group and the reason. ResultRows and ResultNotes each rebuild every row and keep one of its two
 * lists; ResultTsv joins the header and rows with tabs. FatigueLines writes the fatigue result as
 * one line per estimate.
 */
#include "analysis/ResultTable.h"

#include <cmath>

namespace Analysis {

namespace {

const QString kResultTableMissing = QString::fromUtf8("—");

enum class Digits { Count, Shape, Value, Fit };

int DecimalsOf(Digits digits, Quantity quantity) {
    switch (digits) {
    case Digits::Count: return 0;
    case Digits::Shape: return 2;
    case Digits::Fit: return 4;
    case Digits::Value: return quantity == Quantity::Strain ? 3 : 1;
    }
    return 2;
}

QString Unit(Quantity quantity) {
    return quantity == Quantity::Strain ? "%" : "MPa";
}

// Builds one group's row and collects the reasons of its missing cells.
class ResultRowMaker {
public:
    ResultRowMaker(const GroupResult& group, Quantity quantity)
        : group_(group), quantity_(quantity) {}

    // Non-finite values become a missing cell with a note instead of being printed as numbers.
    void Number(double value, Digits digits) {
        if (!std::isfinite(value)) {
            Missing("not a finite number");
            return;
        }
        cells_ << QString::number(value, 'f', DecimalsOf(digits, quantity_));
    }
    // A Figure without a value is shown as a dash, and its own reason, when given, is noted with
    // the column name, as "key: m lower: reason".
    void Take(const Figure& figure, Digits digits, const QString& what) {
        if (figure.value) {
            Number(*figure.value, digits);
            return;
        }
        cells_ << kResultTableMissing;
        if (!figure.reason.empty())
            notes_ << group_.key + ": " + what + ": " + QString::fromStdString(figure.reason);
    }
    void Missing(const QString& why) {
        cells_ << kResultTableMissing;
        // Notes from Missing are kept once per group and reason, so a failed fit that blanks all
        // sixteen Weibull cells leaves one note; notes from Take are not checked for repeats.
        if (!why.isEmpty() && !notes_.contains(group_.key + ": " + why))
            notes_ << group_.key + ": " + why;
    }
    void Text(const QString& text) { cells_ << text; }

    QStringList cells_;
    QStringList notes_;

private:
    const GroupResult& group_;
    Quantity quantity_;
};

constexpr int kResultWeibullCells = 16;  // from "m (MLE)" to "B10 upper"

// The count is always shown; the standard deviation only from two rows up.
void AddStatistics(ResultRowMaker& row, const GroupStats& stats) {
    row.Text(QString::number(stats.n));
    if (stats.n == 0) {
        for (int i = 0; i < 6; ++i) row.Missing("no rows");
        return;
    }
    row.Number(stats.mean, Digits::Value);
    if (stats.n >= 2)
        row.Number(stats.standardDeviation, Digits::Value);
    else
        row.Missing("one row has no standard deviation");
    row.Number(stats.median, Digits::Value);
    row.Number(stats.minimum, Digits::Value);
    row.Number(stats.maximum, Digits::Value);
}

void AddBounded(ResultRowMaker& row, const BoundedEstimate& estimate, Digits digits,
                const QString& name) {
    row.Number(estimate.value, digits);
    row.Take(estimate.lower, digits, name + " lower");
    row.Take(estimate.upper, digits, name + " upper");
}

void AddWeibull(ResultRowMaker& row, const GroupResult& group) {
    if (!group.weibull.fit) {
        const QString why = QString::fromStdString(group.weibull.reason);
        // Without a fit, the group's reason, or "no fit" when it has none, fills every Weibull
        // column and is noted once.
        for (int i = 0; i < kResultWeibullCells; ++i) row.Missing(why.isEmpty() ? "no fit" : why);
        return;
    }
    const WeibullFit& fit = *group.weibull.fit;
    row.Number(fit.shape.value, Digits::Shape);
    row.Take(fit.shape.lower, Digits::Shape, "m lower");
    row.Take(fit.shape.upper, Digits::Shape, "m upper");
    row.Take(group.unbiasedShape, Digits::Shape, "m unbiased");
    AddBounded(row, fit.scale, Digits::Value, QString::fromUtf8("σ0"));
    row.Number(fit.medianRank.shape, Digits::Shape);
    row.Number(fit.medianRank.scale, Digits::Value);
    row.Number(fit.medianRank.r2, Digits::Fit);
    AddBounded(row, fit.b1, Digits::Value, "B1");
    AddBounded(row, fit.b10, Digits::Value, "B10");
}

ResultRowMaker MakeResultRow(const GroupResult& group, Quantity quantity) {
    ResultRowMaker row(group, quantity);
    row.Text(group.key);
    AddStatistics(row, group.stats);
    AddWeibull(row, group);
    return row;
}

QString FatigueEstimateLine(const QString& title, const FatigueLine& line) {
    auto number = [](const Figure& f) {
        return f.value ? QString::number(*f.value, 'f', 1) : kResultTableMissing;
    };
    // Without a computed line or an n_d value, only a dash and the n_d reason in parentheses are
    // shown.
    if (!line.computed || !line.nd.value) {
        const QString why = QString::fromStdString(line.nd.reason);
        return title + ": " + kResultTableMissing + (why.isEmpty() ? "" : " (" + why + ")");
    }
    // Gives for example "All rows on the set rate: n_d = 18.3 [15.1, 22.0], slope 0.05181 ±
    // 0.00412 (standard error), 12 points"; a missing bound prints a dash and its reason is
    // appended in parentheses.
    QString text = title + ": n_d = " + number(line.nd) + " [" + number(line.ndLower) + ", " +
                   number(line.ndUpper) + "]";
    QStringList open;
    if (!line.ndLower.value && !line.ndLower.reason.empty())
        open << "lower: " + QString::fromStdString(line.ndLower.reason);
    if (!line.ndUpper.value && !line.ndUpper.reason.empty())
        open << "upper: " + QString::fromStdString(line.ndUpper.reason);
    if (!open.isEmpty())
        text += " (" + open.join("; ") + ")";
    text += QString(", slope %1 ± %2 (standard error), %3 points")
                .arg(line.slope, 0, 'g', 4)
                .arg(line.slopeStandardError, 0, 'g', 3)
                .arg(line.points);
    return text;
}

// How n_d follows from the slope for each rate kind; None gives an empty string, so FatigueLines
// adds no parenthesis.
QString RateKindText(RateKind kind) {
    switch (kind) {
    case RateKind::BendSpeed:
        return "constant-speed bend: the stress rate grows as the square of the stress, "
               "n_d = 1/slope + 1";
    case RateKind::TensionSpeed: return "constant speed: n_d = 1/slope - 1";
    case RateKind::StressRate: return "constant stress rate: n_d = 1/slope - 1";
    case RateKind::StrainRate: return "constant strain rate: n_d = 1/slope - 1";
    case RateKind::None: break;
    }
    return QString();
}

}  // namespace

QStringList ResultColumns(const StrengthAnalysis& analysis) {
    const QString u = " (" + Unit(analysis.options.quantity) + ")";
    const QString s0 = QString::fromUtf8("σ0");
    return {"group", "N", "mean" + u, "std dev" + u, "median" + u, "min" + u, "max" + u,
            "m (MLE)", "m lower", "m upper", "m unbiased",
            s0 + u, s0 + " lower" + u, s0 + " upper" + u,
            "m (MRR)", s0 + " (MRR)" + u, QString::fromUtf8("r²"),
            "B1" + u, "B1 lower" + u, "B1 upper" + u,
            "B10" + u, "B10 lower" + u, "B10 upper" + u};
}

// Each row is built anew from its group; ResultNotes builds the same rows again to take their
// notes.
std::vector<QStringList> ResultRows(const StrengthAnalysis& analysis) {
    std::vector<QStringList> rows;
    for (const GroupResult& group : analysis.groups)
        rows.push_back(MakeResultRow(group, analysis.options.quantity).cells_);
    return rows;
}

QStringList ResultNotes(const StrengthAnalysis& analysis) {
    QStringList notes;
    for (const GroupResult& group : analysis.groups)
        notes << MakeResultRow(group, analysis.options.quantity).notes_;
    return notes;
}

// The header and every row become one tab-separated line each, each ending in a newline.
QString ResultTsv(const StrengthAnalysis& analysis) {
    QString text = ResultColumns(analysis).join('\t') + '\n';
    for (const QStringList& row : ResultRows(analysis))
        text += row.join('\t') + '\n';
    return text;
}

QStringList FatigueLines(const StrengthAnalysis& analysis) {
    const FatigueResult& f = analysis.fatigue;
    // A reason set on the fatigue result replaces the whole summary with one line.
    if (!f.why.isEmpty())
        return {"No fatigue parameter: " + f.why};
    QStringList lines;
    QString rate = "Rate: " + (f.rateColumn.isEmpty() ? QString("the set rate") : f.rateColumn);
    const QString kind = RateKindText(f.rateKind);
    if (!kind.isEmpty())
        rate += " (" + kind + ")";
    lines << rate;
    lines << FatigueEstimateLine("All rows on the set rate", f.allRows);
    lines << FatigueEstimateLine("Group medians on the set rate", f.medians);
    lines << FatigueEstimateLine("Pooled maximum likelihood (one Weibull shape)", f.pooled);
    // The effective-rate cross-check is listed only when it was computed or carries a reason for
    // its missing n_d.
    if (f.effectiveRate.computed || !f.effectiveRate.nd.reason.empty())
        lines << FatigueEstimateLine(
            "Cross-check, group medians on the median effective stress rate", f.effectiveRate);
    return lines;
}

}  // namespace Analysis
