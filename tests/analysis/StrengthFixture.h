/*
 * Builds hand-made analysis inputs for the result-table and JSON tests. They are a WeibullFit
 * whose bounds and derived figures are fixed offsets or multiples of the shape and scale passed
 * in, a GroupResult with lines numbered from 1, and a three-group StrengthAnalysis. A FileSnapshot
 * and a StrengthData of bare numbered rows complete the set. Analysis3Groups overwrites each
 * group's stats and some fitted figures after Group and Fit fill them. The expected strings in the
 * tests are these inputs, formatted.
 */
#pragma once
// A hand-filled analysis result: two fitted groups at two speeds, one group
// too small to fit, a bound the likelihood never reaches, and a fatigue
// result with an open interval. The figures are made up, not computed.

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"

namespace StrengthFixture {

inline Analysis::WeibullFit Fit(double shape, double scale) {
    using Analysis::Figure;
    Analysis::WeibullFit fit;
    // Each bound sits at a fixed offset from the value. Shape 24.567 gives a lower bound of
    // 23.317, which the table shows as "23.32".
    fit.shape = {shape, Figure::Of(shape - 1.25), Figure::Of(shape + 1.5)};
    // Scale 5401.234 gives a lower bound of 5361.194, shown as "5361.2". The JSON test recomputes
    // it as 5401.234 - 40.04.
    fit.scale = {scale, Figure::Of(scale - 40.04), Figure::Of(scale + 41.96)};
    // The median-rank figures follow the same rule: shape 24.067 ("24.07"), scale 5404.484
    // ("5404.5") and r² 0.98765 ("0.9877").
    fit.medianRank = {shape - 0.5, scale + 3.25, 0.98765};
    fit.b1 = {scale * 0.5, Figure::Of(scale * 0.4), Figure::Of(scale * 0.6)};
    // B10 is 0.75 of the scale. Its upper bound for 5401.234 is 5401.234 × 0.8 = 4320.9872, the
    // "4321.0" that the table test expects.
    fit.b10 = {scale * 0.75, Figure::Of(scale * 0.7), Figure::Of(scale * 0.8)};
    fit.logLikelihood = -42.5;
    return fit;
}

inline Analysis::GroupResult Group(const QString& key, double rate, std::vector<double> values) {
    Analysis::GroupResult g;
    g.key = key;
    g.setRate = rate;
    g.rateKind = Analysis::RateKind::BendSpeed;
    // Line numbers run 1..n in the order the values are given.
    for (size_t i = 0; i < values.size(); ++i) g.lines.push_back(static_cast<int>(i + 1));
    g.values = values;
    // Analysis3Groups assigns a whole stats value to each group afterwards, so this n is replaced
    // there.
    g.stats.n = values.size();
    return g;
}

inline Analysis::StrengthAnalysis Analysis3Groups() {
    using Analysis::Figure;
    Analysis::StrengthAnalysis a;
    a.conditions = QString::fromUtf8("df 125 µm, dc 250 µm, groove 90°, modulus law E0 72 GPa");

    // Groups stay in this order and are not sorted by rate. Table row 0 is therefore 100 µm/s and
    // row 2 is 10 µm/s.
    auto g1 = Group(QString::fromUtf8("100 µm/s"), 100, {5000, 5200, 5300, 5400, 5600});
    // The mean 5300.04 and deviation 223.61 appear with one decimal, as "5300.0" and "223.6".
    g1.stats = {5, 5300.04, 223.61, 5300, 5000, 5600};
    g1.weibull.fit = Fit(24.567, 5401.234);
    // Only this upper bound is missing. The table shows "—" and a note names the group, the column
    // and this reason.
    g1.weibull.fit->shape.upper = Figure::Missing("the likelihood never falls that low");
    g1.unbiasedShape = Figure::Of(20.111);
    g1.medianEffectiveRate = 80.5;

    auto g2 = Group(QString::fromUtf8("1000 µm/s"), 1000, {5500, 5700, 5800, 5900, 6100});
    g2.stats = {5, 5800.0, 223.61, 5800, 5500, 6100};
    g2.weibull.fit = Fit(25.0, 5901.0);
    g2.unbiasedShape = Figure::Missing("fewer than 5 rows");

    auto g3 = Group(QString::fromUtf8("10 µm/s"), 10, {4900, 5000});
    g3.stats = {2, 4950, 70.71, 4950, 4900, 5000};
    // No fit, only a reason: each fitted figure of this group turns into "—" in the table or null
    // in the JSON, explained once.
    g3.weibull.reason = "fewer than 3 rows";
    g3.unbiasedShape = Figure::Missing("fewer than 3 rows");

    a.groups = {g1, g2, g3};
    a.excluded = {{7, "coating damaged"}, {9, "no stress"}};

    a.fatigue.rateColumn = QString::fromUtf8("v (µm/s)");
    a.fatigue.rateKind = Analysis::RateKind::BendSpeed;
    a.fatigue.allRows = {Figure::Of(20.4), Figure::Of(16.6),
                         Figure::Missing("the slope's lower bound reaches 0"),
                         0.0515, 8.05, 0.0041, 10, true};
    a.fatigue.medians = {Figure::Of(21.2), Figure::Of(12.1), Figure::Of(80.0),
                         0.0495, 8.07, 0.009, 2, true};
    a.fatigue.pooled = {Figure::Missing("fewer than 3 groups"), {}, {}, 0, 0, 0, 0, false};
    a.fatigue.effectiveRate = {Figure::Of(19.5), Figure::Of(10.0), Figure::Of(40.0),
                               0.048, 8.1, 0.01, 2, true};
    // Dereferencing setRate relies on each group having a set rate, which holds for the three
    // groups above.
    for (const Analysis::GroupResult& g : a.groups)
        a.fatigue.groups.push_back({*g.setRate, g.values, g.stats.median});
    return a;
}

inline Analysis::FileSnapshot Snapshot() {
    Analysis::FileSnapshot s;
    s.path = "/data/campaign 7/results.csv";
    s.bytes = "header\r\nrow\r\n";
    // The size is taken from the bytes, so the two always agree.
    s.size = s.bytes.size();
    s.modified = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    s.sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    s.lastRow = "12,3:4,5600.0";
    return s;
}

// Rows carry nothing but their line numbers. The JSON test reads its row count, 12, from here.
inline Analysis::StrengthData Data(int rows) {
    Analysis::StrengthData d;
    for (int i = 1; i <= rows; ++i) {
        Analysis::StrengthRow r;
        r.line = i;
        d.rows.push_back(r);
    }
    return d;
}

}  // namespace StrengthFixture
