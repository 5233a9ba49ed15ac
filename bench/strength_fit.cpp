// A plain second opinion on a bend data file: the failure stresses grouped by
// faceplate speed, each group's maximum-likelihood Weibull fit with its
// likelihood-ratio bounds (FitWeibull), and n_d = 1/slope + 1 from the
// least-squares line of ln(stress) on ln(speed), over all rows and over the
// group medians, each with its Student's t interval. It reads the file on its
// own, without the program's data layer, so it can check the analysis the
// program does and stand in for it in scripts/strength-coverage.
//
// Usage: strength_fit DATAFILE.csv [--confidence 0.95]
// Prints one JSON object shaped like the program's analysis JSON (the parts
// the coverage study reads).

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "analysis/WeibullFit.h"

namespace {

QJsonValue Json(const Analysis::Figure& figure) {
    return figure.value ? QJsonValue(*figure.value) : QJsonValue();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// n_d = 1/slope + 1 from the line of y on x, with the interval the slope's
// Student's t interval gives; a slope bound at or below 0 leaves that side
// open (null).
void PutFatigue(QJsonObject& out, const QString& key, const std::vector<double>& x,
                const std::vector<double>& y, double confidence) {
    const double n = double(x.size());
    if (x.size() < 3)
        return;
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    const double slope = sxy / sxx;
    double residual = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - my - slope * (x[i] - mx);
        residual += r * r;
    }
    const double standardError = std::sqrt(residual / (n - 2) / sxx);
    const boost::math::students_t t(n - 2);
    const double half = boost::math::quantile(t, 0.5 + confidence / 2) * standardError;
    auto nd = [](double b) { return b > 0 ? QJsonValue(1 / b + 1) : QJsonValue(); };
    out[key] = nd(slope);
    out[key + "_lower"] = nd(slope + half);
    out[key + "_upper"] = nd(slope - half);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    double confidence = 0.95;
    if (args.size() == 4 && args[2] == "--confidence")
        confidence = args[3].toDouble();
    if ((args.size() != 2 && args.size() != 4) || !(confidence > 0 && confidence < 1)) {
        std::fprintf(stderr, "usage: strength_fit DATAFILE.csv [--confidence 0.95]\n");
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 2;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QList<QByteArray> header = lines.value(0).trimmed().split(',');
    int stressColumn = -1;
    int speedColumn = -1;
    for (int i = 0; i < header.size(); ++i) {
        if (header[i] == "s (MPa)")
            stressColumn = i;
        if (header[i].startsWith("v ("))
            speedColumn = i;
    }
    if (stressColumn < 0 || speedColumn < 0) {
        std::fprintf(stderr, "%s has no stress and speed columns\n", qPrintable(args[1]));
        return 2;
    }
    std::map<double, std::vector<double>> groups;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split(',');
        if (cells.size() <= std::max(stressColumn, speedColumn))
            continue;
        bool stressOk = false, speedOk = false;
        const double stress = cells[stressColumn].toDouble(&stressOk);
        const double speed = cells[speedColumn].toDouble(&speedOk);
        if (stressOk && speedOk && stress > 0 && speed > 0)
            groups[speed].push_back(stress);
    }

    QJsonArray groupJson;
    std::vector<double> rowX, rowY, medianX, medianY;
    for (const auto& [speed, values] : groups) {
        QJsonObject group{{"key", QString::number(speed) + " µm/s"},
                          {"n", int(values.size())},
                          {"median", Median(values)}};
        const Analysis::WeibullResult result = Analysis::FitWeibull(values, confidence);
        if (result.fit) {
            const Analysis::WeibullFit& fit = *result.fit;
            group["mle"] = QJsonObject{{"shape", fit.shape.value},
                                       {"shape_lower", Json(fit.shape.lower)},
                                       {"shape_upper", Json(fit.shape.upper)},
                                       {"scale", fit.scale.value},
                                       {"scale_lower", Json(fit.scale.lower)},
                                       {"scale_upper", Json(fit.scale.upper)}};
        } else {
            group["mle"] = QJsonValue();
            group["mle_reason"] = QString::fromStdString(result.reason);
        }
        groupJson.append(group);
        for (double v : values) {
            rowX.push_back(std::log(speed));
            rowY.push_back(std::log(v));
        }
        medianX.push_back(std::log(speed));
        medianY.push_back(std::log(Median(values)));
    }
    QJsonObject fatigue{{"rate_column", "v"}};
    PutFatigue(fatigue, "n_d", rowX, rowY, confidence);
    PutFatigue(fatigue, "n_d_medians", medianX, medianY, confidence);
    const QJsonObject all{{"file", QJsonObject{{"path", args[1]}}},
                          {"groups", groupJson},
                          {"fatigue", fatigue}};
    std::printf("%s\n", QJsonDocument(all).toJson(QJsonDocument::Indented).constData());
    return 0;
}
