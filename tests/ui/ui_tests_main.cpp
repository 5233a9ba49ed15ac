// Runs one window test: `ui_tests tst_grid [Qt Test options]`.

#include <QApplication>
#include <QFileInfo>
#include <QtTest>
#include <cstdio>
#include <map>

#include "support/UiTest.h"

namespace {
std::map<QString, UiTestMaker>& Registry() {
    static std::map<QString, UiTestMaker> tests;
    return tests;
}
}  // namespace

bool RegisterUiTest(const char* sourceFile, UiTestMaker make) {
    Registry()[QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName()] = std::move(make);
    return true;
}

std::unique_ptr<QObject> MakeUiTest(const QString& name) {
    const auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: ui_tests TEST [Qt Test options]\n");
        return 2;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test = MakeUiTest(QString::fromLocal8Bit(argv[1]));
    if (!test) {
        std::fprintf(stderr, "No window test named %s\n", argv[1]);
        return 2;
    }
    // Qt Test reads its options after the program's name: the test's name
    // stands in for it.
    return QTest::qExec(test.get(), argc - 1, argv + 1);
}
