#pragma once
// The window tests are one program. Each tst_*.cpp registers its test object
// under its file's name (KORVANE_UI_TEST at its end, where QTEST_MAIN would
// stand), and the program runs the object named first on its command line in
// a QApplication of its own; ctest runs each file's object as its own test.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

using UiTestMaker = std::function<std::unique_ptr<QObject>()>;

// Registers `make` under the base name of `sourceFile` ("tst_grid").
bool RegisterUiTest(const char* sourceFile, UiTestMaker make);
// The test object registered under `name`; none for a name nobody registered.
std::unique_ptr<QObject> MakeUiTest(const QString& name);

#define KORVANE_UI_TEST(TestClass)                              \
    [[maybe_unused]] static const bool registered##TestClass = \
        RegisterUiTest(__FILE__, [] { return std::unique_ptr<QObject>(new TestClass); });
