// The true distribution of the failure stress a constant-speed campaign on the
// simulated bend rig produces, worked out from the rig's own model rather than
// sampled, so that the strength analysis can be held against it.
//
// A fiber of inert strength S bent between faceplates closing at v µm/s sits
// one step's dwell at each separation x on the way down, carrying σ(x) (the
// rig's bend law). Its stress-corrosion damage after the dwell at x is
// A(x) / S^n with A(x) = Σ_{x' ≥ x} σ(x')^n dt / τ, and it breaks at x when
// that reaches 1 or when σ(x) reaches S. Both A and σ grow as x falls, so the
// fiber breaks at the first x where S ≤ T(x) = max(σ(x), A(x)^(1/n)):
//     P(σ_f ≤ σ(x)) = F_S(T(x)),  F_S the inert-strength Weibull.
// The failure stress is thus an exact, discrete transform of the inert
// strength; the program reports σ at the separation where it saw the break.
//
// The distribution is close to, not exactly, Weibull, so the "true" shape and
// scale are those a maximum-likelihood fit converges to as the breaks grow
// without end: the (m, η) that maximise the expected log-likelihood under the
// true distribution. Likewise the true n_d of each fatigue estimate is the
// value its regression converges to with equal numbers of breaks per speed.
//
// Usage: strength_truth [--start SEPARATION_UM] [--speeds 1,10,100,1000]
// Prints a table, then the same figures as one JSON object on the last line.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "sim/SilicaFiber.h"

namespace {

// One possible failure stress and its probability.
struct Mass {
    double stress = 0;
    double probability = 0;
};

double InertCdf(const SilicaFiber& fiber, double strength) {
    return -std::expm1(-std::pow(strength / fiber.weibullScaleMPa, fiber.weibullModulus));
}

// The failure stresses at faceplate speed `speed` (µm/s, one µm a step) for
// fibers loaded at separation `start` µm, with their probabilities.
std::vector<Mass> FailureDistribution(const SilicaFiber& fiber, double speed, int start) {
    const double n = fiber.fatigueExponent;
    const double dwell = 1 / speed;
    const double tau = fiber.FatigueTimeConstant();
    // A(x) in units of S0^n keeps the sums far from overflow.
    const double unit = fiber.weibullScaleMPa;
    std::vector<Mass> masses;
    double damageSum = 0;
    double below = 0;  // F_S of the threshold one step further open
    for (int x = start;; --x) {
        const double stress = BendStress(fiber, x);
        if (!std::isfinite(stress))
            break;
        damageSum += std::pow(stress / unit, n) * dwell / tau;
        const double threshold = std::max(stress, unit * std::pow(damageSum, 1 / n));
        const double cdf = InertCdf(fiber, threshold);
        if (cdf > below)
            masses.push_back({stress, cdf - below});
        below = cdf;
        if (1 - cdf < 1e-15)
            break;
    }
    return masses;
}

double Mean(const std::vector<Mass>& d, const std::function<double(double)>& f) {
    double sum = 0;
    double weight = 0;
    for (const Mass& m : d) {
        sum += m.probability * f(m.stress);
        weight += m.probability;
    }
    return sum / weight;
}

double Quantile(const std::vector<Mass>& d, double p) {
    // The masses run from the smallest stress up.
    double cumulative = 0;
    for (const Mass& m : d) {
        cumulative += m.probability;
        if (cumulative >= p)
            return m.stress;
    }
    return d.back().stress;
}

struct WeibullLimit {
    double shape = 0;
    double scale = 0;
    double expectedLogLikelihood = 0;
};

// The maximum-likelihood Weibull fit of an infinite sample from `d`: the
// shape solves E[σ^m ln σ]/E[σ^m] - 1/m - E[ln σ] = 0 (increasing in m), the
// scale is E[σ^m]^(1/m).
WeibullLimit LimitOfMle(const std::vector<Mass>& d) {
    const double ref = Quantile(d, 0.5);
    const double meanLog = Mean(d, [&](double s) { return std::log(s / ref); });
    auto equation = [&](double m) {
        const double power = Mean(d, [&](double s) { return std::pow(s / ref, m); });
        const double powerLog =
            Mean(d, [&](double s) { return std::pow(s / ref, m) * std::log(s / ref); });
        return powerLog / power - 1 / m - meanLog;
    };
    double low = 0.1;
    double high = 1000;
    for (int i = 0; i < 64; ++i) {
        const double mid = std::sqrt(low * high);
        (equation(mid) < 0 ? low : high) = mid;
    }
    WeibullLimit limit;
    limit.shape = std::sqrt(low * high);
    const double power = Mean(d, [&](double s) { return std::pow(s / ref, limit.shape); });
    limit.scale = ref * std::pow(power, 1 / limit.shape);
    const double m = limit.shape;
    const double eta = limit.scale;
    limit.expectedLogLikelihood = Mean(d, [&](double s) {
        return std::log(m / eta) + (m - 1) * std::log(s / eta) - std::pow(s / eta, m);
    });
    return limit;
}

// Largest gap between the true distribution function and the fitted Weibull.
double WeibullDistance(const std::vector<Mass>& d, const WeibullLimit& w) {
    double cumulative = 0;
    double worst = 0;
    for (const Mass& m : d) {
        const double fitted = -std::expm1(-std::pow(m.stress / w.scale, w.shape));
        worst = std::max(worst, std::fabs(fitted - cumulative));
        cumulative += m.probability;
        worst = std::max(worst, std::fabs(fitted - cumulative));
    }
    return worst;
}

// Separation (µm) at which the bend stress is `stress`: the law falls as
// the faceplates open, so bisection finds it.
double SeparationOfStress(const SilicaFiber& fiber, double stress) {
    double low = fiber.coatingDiameter;  // inside the coating's seat: infinite stress
    double high = 1e7;
    for (int i = 0; i < 100; ++i) {
        const double mid = (low + high) / 2;
        (BendStress(fiber, mid) > stress ? low : high) = mid;
    }
    return (low + high) / 2;
}

// The program's effective stress rate ("s. nom") of a break at `separation`
// at faceplate speed `speed`: the mean rate over the last fifth of the load.
double EffectiveStressRate(const SilicaFiber& fiber, double separation, double speed) {
    const double stress = BendStress(fiber, separation);
    return 0.2 * stress * speed / (SeparationOfStress(fiber, 0.8 * stress) - separation);
}

// Least-squares slope of y on x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = double(x.size());
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return sxy / sxx;
}

// The pooled fit: one shape m, scales η_i = a v_i^b, equal breaks per speed.
// For a given b the stresses scaled by v_i^-b are one Weibull sample, whose
// limit fit gives m and a; the likelihood of the originals differs from that
// of the scaled ones by -b E[ln v]. b is then found by golden section.
double PooledExponent(const std::vector<std::vector<Mass>>& groups,
                      const std::vector<double>& speeds) {
    const double meanLogSpeed = [&] {
        double sum = 0;
        for (double v : speeds) sum += std::log(v);
        return sum / double(speeds.size());
    }();
    auto profile = [&](double b) {
        std::vector<Mass> pooled;
        for (size_t i = 0; i < groups.size(); ++i)
            for (const Mass& m : groups[i])
                pooled.push_back({m.stress * std::pow(speeds[i], -b),
                                  m.probability / double(groups.size())});
        std::sort(pooled.begin(), pooled.end(),
                  [](const Mass& a, const Mass& c) { return a.stress < c.stress; });
        return LimitOfMle(pooled).expectedLogLikelihood - b * meanLogSpeed;
    };
    double low = 0.001;
    double high = 0.5;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double c = high - golden * (high - low);
    double d = low + golden * (high - low);
    double fc = profile(c);
    double fd = profile(d);
    for (int i = 0; i < 50; ++i) {
        if (fc > fd) {
            high = d;
            d = c;
            fd = fc;
            c = high - golden * (high - low);
            fc = profile(c);
        } else {
            low = c;
            c = d;
            fc = fd;
            d = low + golden * (high - low);
            fd = profile(d);
        }
    }
    return (low + high) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int start = 10354;  // the default 10 mm load gap plus the coating's seat
    std::vector<double> speeds{1, 10, 100, 1000};
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--start") {
            start = args[i + 1].toInt();
        } else if (args[i] == "--speeds") {
            speeds.clear();
            for (const QString& s : args[i + 1].split(',')) speeds.push_back(s.toDouble());
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (start <= 0 || speeds.size() < 2 ||
        std::any_of(speeds.begin(), speeds.end(), [](double v) { return !(v > 0); })) {
        std::fprintf(stderr, "need a positive start and two or more positive speeds\n");
        return 2;
    }

    const SilicaFiber fiber;
    std::printf("inert strength: Weibull S0 = %g MPa, m = %g; n = %g, tau = %.6g s\n",
                fiber.weibullScaleMPa, fiber.weibullModulus, fiber.fatigueExponent,
                fiber.FatigueTimeConstant());
    std::printf("%10s %10s %10s %10s %10s %10s %10s\n", "v (um/s)", "shape", "scale", "median",
                "E ln s", "KS dist", "inert %");
    std::vector<std::vector<Mass>> groups;
    std::vector<double> logSpeed, meanLog, logMedian, logMedianRate;
    QJsonArray groupJson;
    for (double v : speeds) {
        const std::vector<Mass> d = FailureDistribution(fiber, v, start);
        const WeibullLimit w = LimitOfMle(d);
        const double median = Quantile(d, 0.5);
        const double eLog = Mean(d, [](double s) { return std::log(s); });
        // Share of fibers that break on reaching their inert strength (before
        // corrosion has done anything): a probability, from the masses.
        double inert = 0;
        {
            double damageSum = 0;
            double below = 0;
            for (int x = start;; --x) {
                const double stress = BendStress(fiber, x);
                if (!std::isfinite(stress))
                    break;
                damageSum += std::pow(stress / fiber.weibullScaleMPa, fiber.fatigueExponent) /
                             v / fiber.FatigueTimeConstant();
                const double byDamage =
                    fiber.weibullScaleMPa * std::pow(damageSum, 1 / fiber.fatigueExponent);
                const double cdf = InertCdf(fiber, std::max(stress, byDamage));
                if (stress >= byDamage)
                    inert += cdf - below;
                below = cdf;
                if (1 - cdf < 1e-15)
                    break;
            }
        }
        std::printf("%10g %10.4f %10.2f %10.2f %10.6f %10.2e %10.2e\n", v, w.shape, w.scale,
                    median, eLog, WeibullDistance(d, w), inert * 100);
        groups.push_back(d);
        logSpeed.push_back(std::log(v));
        meanLog.push_back(eLog);
        logMedian.push_back(std::log(median));
        logMedianRate.push_back(
            std::log(EffectiveStressRate(fiber, SeparationOfStress(fiber, median), v)));
        groupJson.append(QJsonObject{{"speed", v},
                                     {"shape", w.shape},
                                     {"scale", w.scale},
                                     {"median", median},
                                     {"mean_log", eLog}});
    }
    const double ndRows = 1 / Slope(logSpeed, meanLog) + 1;
    const double ndMedians = 1 / Slope(logSpeed, logMedian) + 1;
    const double ndPooled = 1 / PooledExponent(groups, speeds) + 1;
    // On a stress rate the slope is 1/(n_d + 1).
    const double ndEffective = 1 / Slope(logMedianRate, logMedian) - 1;
    std::printf("n_d = 1/slope + 1: all rows %.4f, group medians %.4f, pooled ML %.4f "
                "(rig n = %g)\n",
                ndRows, ndMedians, ndPooled, fiber.fatigueExponent);
    std::printf("n_d = 1/slope - 1, medians on their effective stress rate: %.4f\n", ndEffective);
    const QJsonObject all{{"start_separation", start},
                          {"n", fiber.fatigueExponent},
                          {"groups", groupJson},
                          {"n_d", ndRows},
                          {"n_d_medians", ndMedians},
                          {"n_d_pooled", ndPooled},
                          {"n_d_effective_rate", ndEffective}};
    std::printf("%s\n", QJsonDocument(all).toJson(QJsonDocument::Compact).constData());
    return 0;
}
