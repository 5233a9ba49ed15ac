/*
 * Groups a parsed file's rows and computes each group's figures. AnalyseStrength walks the rows
 * once. It drops rows the user excluded and rows without a group key, files every other row into a
 * GroupBuild by key, and records the first value that blocks a Weibull fit. It then sorts the
 * groups and starts the fatigue analysis on another thread over the grouped rows. While that runs,
 * it finishes each group (statistics, Weibull fit, unbiased shape) and gathers the test
 * conditions. The fatigue result is collected last, so the rows and options it reads by reference
 * outlive it.
 */
#include "analysis/StrengthAnalysis.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <numeric>
#include <unordered_map>

#include "analysis/FatigueFit.h"

namespace Analysis {

namespace {

// The title goes into the reasons a group cannot be fitted, as in "row 12: s (MPa) is not a
// number".
const char* QuantityTitle(Quantity q) {
    return q == Quantity::Stress ? "s (MPa)" : "e (%)";
}

std::optional<double> ValueOf(const StrengthRow& row, Quantity q) {
    return q == Quantity::Stress ? row.stress : row.strain;
}

QString RowText(int line) {
    return QStringLiteral("row ") + QString::number(line);
}

// A group as it is being filled.
struct GroupBuild {
    GroupResult result;
    std::string firstProblem;   // the first row whose value cannot be fitted
    // Only rows that have both a value and an effective rate add to this; FinishGroup takes its
    // median.
    std::vector<double> effectiveRates;
    size_t order = 0;           // of first appearance
};

// Empty input leaves n at 0 and every figure at 0. For {2, 4, 6}: mean 4, squares 8, deviation
// sqrt(8/2) = 2, median 4, minimum 2, maximum 6.
GroupStats StatsOf(const std::vector<double>& v) {
    GroupStats s;
    s.n = v.size();
    if (v.empty())
        return s;
    s.mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    double squares = 0;
    for (double x : v) squares += (x - s.mean) * (x - s.mean);
    // The sample standard deviation (N - 1); one value has none to speak of.
    s.standardDeviation = v.size() > 1 ? std::sqrt(squares / double(v.size() - 1)) : 0;
    s.median = Median(v);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    s.minimum = *lo;
    s.maximum = *hi;
    return s;
}

// The key of a row's group, and for set-rate groups the rate it stands for.
QString KeyOf(const StrengthRow& row, Grouping grouping) {
    // Comment grouping never yields an empty key. Set-rate grouping yields the row's rate text,
    // which is empty when the rate cell could not be read; the caller turns that into an
    // exclusion.
    switch (grouping) {
        case Grouping::SetRate:
            return row.setRateText;
        case Grouping::Comment:
            return row.comment.isEmpty() ? QStringLiteral("(no comment)") : row.comment;
        case Grouping::None:
            break;
    }
    return QStringLiteral("all rows");
}

// Runs after every row is added. A group with a blocked row keeps its statistics but gets no fit,
// and the first problem becomes the reason. For N = 10 and a fitted shape of 5.0, the unbiased
// shape is 5.0 × 8 / 9.32 ≈ 4.29.
void FinishGroup(GroupBuild& g, double confidence) {
    GroupResult& r = g.result;
    r.stats = StatsOf(r.values);
    if (!g.effectiveRates.empty())
        r.medianEffectiveRate = Median(g.effectiveRates);
    if (!g.firstProblem.empty()) {
        r.weibull = {std::nullopt, g.firstProblem};
    } else {
        r.weibull = FitWeibull(r.values, confidence);
    }
    if (r.weibull.fit) {
        const double n = double(r.values.size());
        r.unbiasedShape = Figure::Of(r.weibull.fit->shape.value * (n - 2) / (n - 0.68));
    } else {
        r.unbiasedShape = Figure::Missing("no fit");
    }
}

// Set-rate groups first, by kind and rate; the others after them in order
// of first appearance.
void SortGroups(std::vector<GroupBuild>& groups, Grouping grouping) {
    // Groups with a set rate come before rateless ones ("static", "rate not recorded"). They are
    // ordered by RateKind enum order, then by ascending rate. Ties, and every other grouping, fall
    // back to first appearance. Rates 100, 10 and static, seen in that order, end as 10, 100,
    // static.
    std::stable_sort(groups.begin(), groups.end(), [&](const GroupBuild& a, const GroupBuild& b) {
        if (grouping == Grouping::SetRate) {
            const auto& ra = a.result.setRate;
            const auto& rb = b.result.setRate;
            if (ra.has_value() != rb.has_value())
                return ra.has_value();
            if (ra && a.result.rateKind != b.result.rateKind)
                return a.result.rateKind < b.result.rateKind;
            if (ra && *ra != *rb)
                return *ra < *rb;
        }
        return a.order < b.order;
    });
}

// The distinct texts of one blank-separated item of the rows' parameters.
QStringList DistinctItems(const std::vector<const StrengthRow*>& rows, int item) {
    // The item index counts from 0 here. Once a value has been found, a row repeating the previous
    // row's parameter text is skipped. Values keep first-appearance order, and rows with too few
    // items add nothing.
    QStringList out;
    QString last;
    for (const StrengthRow* row : rows) {
        if (row->parameters == last && !out.isEmpty())
            continue;
        last = row->parameters;
        const QStringList items = row->parameters.split(u' ', Qt::SkipEmptyParts);
        if (item < items.size() && !out.contains(items[item]))
            out << items[item];
    }
    return out;
}

// A ProofBend file uses the bend list, and any item no row has is left out. The result reads like
// "fiber diameter 125 µm; groove angle 90°; rates 10 µm/s, 100 µm/s". Rates are the distinct
// non-empty set-rate texts in row order, including "static" and "rate not recorded".
QString ConditionsOf(FileLayout layout, const std::vector<const StrengthRow*>& rows) {
    struct Item {
        const char* name;
        int index;
        const char* unit;
    };
    // The parameters' items: bend "df dc zo ga Eo Ea go/v start", tension
    // "df GL EA Eo Ea Preload start".
    const std::vector<Item> items =
        layout == FileLayout::Tension
            ? std::vector<Item>{{"fiber diameter", 0, " µm"},
                                {"gauge length", 1, " mm"},
                                {"modulus law Eo", 3, ""},
                                {"Ea", 4, ""}}
            : std::vector<Item>{{"fiber diameter", 0, " µm"},
                                {"coating diameter", 1, " µm"},
                                {"groove angle", 3, "°"},
                                {"modulus law Eo", 4, ""},
                                {"Ea", 5, ""}};
    QStringList parts;
    for (const Item& item : items) {
        QStringList values = DistinctItems(rows, item.index);
        if (values.isEmpty())
            continue;
        for (QString& v : values) v += QString::fromUtf8(item.unit);
        parts << QString::fromUtf8(item.name) + u' ' + values.join(QStringLiteral(", "));
    }
    QStringList rates;
    std::vector<QString> seen;
    for (const StrengthRow* row : rows)
        if (!row->setRateText.isEmpty() &&
            std::find(seen.begin(), seen.end(), row->setRateText) == seen.end())
            seen.push_back(row->setRateText);
    for (const QString& r : seen) rates << r;
    if (!rates.isEmpty())
        parts << QStringLiteral("rates ") + rates.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

}  // namespace

// The vector is taken by value because nth_element reorders it. For an even count, mid holds the
// upper middle value and the largest element before it is the lower. For {4, 1, 3, 2}, mid holds
// 3, the lower half's maximum is 2, and the result is 2.5.
double Median(std::vector<double> v) {
    const size_t n = v.size();
    if (n == 0)
        return 0;
    auto mid = v.begin() + ptrdiff_t(n / 2);
    std::nth_element(v.begin(), mid, v.end());
    if (n % 2 == 1)
        return *mid;
    return (*std::max_element(v.begin(), mid) + *mid) / 2;
}

QString UnbiasingMethod() {
    return QStringLiteral(
        "maximum-likelihood shape times (N - 2)/(N - 0.68), the small-sample unbiasing factor "
        "of Ross (IEEE Trans. Dielectrics and Electrical Insulation 3, 1996) used by IEC 62539");
}

StrengthAnalysis AnalyseStrength(const StrengthData& data, const AnalysisOptions& options) {
    StrengthAnalysis a;
    a.options = options;
    a.layout = data.layout;

    // Exclusions are keyed by the row number "N". Every row carrying a listed number is left out,
    // and emplace keeps the first reason when a number is listed twice.
    std::unordered_map<int, QString> userExcluded;
    for (const auto& [line, reason] : options.excluded) userExcluded.emplace(line, reason);

    const QString title = QString::fromUtf8(QuantityTitle(options.quantity));
    std::vector<GroupBuild> groups;
    // Each key maps to its index in groups; the indices hold only until SortGroups reorders the
    // vector.
    std::map<QString, size_t> groupOf;
    // These point into data.rows, which must stay unchanged until fatigue.get() returns.
    std::vector<const StrengthRow*> taking;  // rows in a group
    taking.reserve(data.rows.size());

    for (const StrengthRow& row : data.rows) {
        // An excluded row stays out of the groups, the conditions and the fatigue fit alike.
        if (auto it = userExcluded.find(row.line); it != userExcluded.end()) {
            a.excluded.push_back({row.line, it->second});
            continue;
        }
        const QString key = KeyOf(row, options.grouping);
        if (key.isEmpty()) {
            // Its set rate cannot be read: it belongs to no rate group.
            a.excluded.push_back({row.line, row.why});
            continue;
        }
        // A new key gets the next index. The group's set rate and kind come from its first row, so
        // rows sharing a rate text share that rate.
        auto [it, added] = groupOf.emplace(key, groups.size());
        if (added) {
            GroupBuild g;
            g.order = groups.size();
            g.result.key = key;
            if (options.grouping == Grouping::SetRate) {
                g.result.setRate = row.setRate;
                g.result.rateKind = row.rateKind;
            }
            groups.push_back(std::move(g));
        }
        GroupBuild& g = groups[it->second];
        g.result.lines.push_back(row.line);
        taking.push_back(&row);
        // A row without a value still counts in lines and in the fatigue rows, but adds no value
        // and blocks its group's fit.
        const auto value = ValueOf(row, options.quantity);
        if (!value) {
            if (g.firstProblem.empty())
                g.firstProblem = (RowText(row.line) + ": " + title + " is not a number").toStdString();
            continue;
        }
        // A zero or negative value still enters values and the statistics, but it blocks the fit.
        if (*value <= 0 && g.firstProblem.empty())
            g.firstProblem = (RowText(row.line) + ": " + title + " is zero or negative (" +
                              QString::number(*value) + ")")
                                 .toStdString();
        g.result.values.push_back(*value);
        if (row.effectiveRate)
            g.effectiveRates.push_back(*row.effectiveRate);
    }

    // Sorting first makes a.groups come out in display order.
    SortGroups(groups, options.grouping);
    // The fatigue fit reads only the rows, so it runs beside the groups'
    // fits; each writes its own results, in the same order every time.
    auto fatigue = std::async(std::launch::async, [&] {
        return AnalyseFatigue(data.layout, taking, options.quantity, options.confidence);
    });
    a.groups.reserve(groups.size());
    // Each group is finished on this thread while the fatigue analysis runs.
    for (GroupBuild& g : groups) {
        FinishGroup(g, options.confidence);
        a.groups.push_back(std::move(g.result));
    }
    a.conditions = ConditionsOf(data.layout, taking);
    // This waits for the fatigue thread; it must come before returning because the lambda holds
    // references to locals.
    a.fatigue = fatigue.get();
    return a;
}

}  // namespace Analysis
