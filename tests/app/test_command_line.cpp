/*
 * Checks ParseCommandLine on argument lists. It covers which lists are refused, with which
 * message, and whether the usage text is shown; which options take the next word as their value;
 * how --analyze takes its grouping, confidence, report and JSON options; and that Qt's single-dash
 * window options leave no error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace {

CommandLine Parse(std::vector<const char*> args) {
    // Puts a program name first, as argv[0], so the cases list only options.
    args.insert(args.begin(), "bivane-direct");
    return ParseCommandLine(int(args.size()), const_cast<char**>(args.data()));
}

struct Refused {
    std::vector<const char*> args;
    QString error;
    bool showUsage;
};

// showUsage is true for unknown options and missing values. It is false where options conflict or
// a value is out of range, including "0,9", whose comma is not read as a decimal point.
TEST(CommandLineTest, RefusedCommandLinesSayWhy) {
    const Refused cases[] = {
        {{"--bogus"}, "Unknown option --bogus", true},
        {{"--headless", "--script"}, "--script needs a file name", true},
        {{"--data", ""}, "--data needs a file name", true},
        // The first mistake is the one told.
        {{"--simulat", "--data"}, "Unknown option --simulat", true},
        {{"--", "--help"}, "Unknown option --", true},
        {{"--script=a.LDR", "--headless"}, "Unknown option --script=a.LDR", true},
        // Options that do not go together are told without the usage.
        {{"--script", "a.LDR"}, "--script runs only with --headless", false},
        {{"--headless", "--virtual-time"},
         "--virtual-time runs only on the simulated apparatus (--simulate)",
         false},
        {{"--analyze", "r.csv", "--confidence"}, "--confidence needs a value", true},
        {{"--analyze", "r.csv", "--confidence", "1"},
         "--confidence must lie between 0 and 1 (0.95 for 95 %)", false},
        {{"--analyze", "r.csv", "--confidence", "0,9"},
         "--confidence must lie between 0 and 1 (0.95 for 95 %)", false},
        {{"--json", "r.json"}, "--group, --confidence, --report and --json go with --analyze",
         false},
        {{"--analyze", "r.csv", "--headless"},
         "--analyze runs alone: not with --headless, --simulate or --script", false},
    };
    for (const Refused& c : cases) {
        const CommandLine line = Parse(c.args);
        // The first argument labels a failing case.
        EXPECT_EQ(line.error, c.error) << c.args.front();
        EXPECT_EQ(line.showUsage, c.showUsage) << c.args.front();
    }
}

TEST(CommandLineTest, OptionsAndTheirValuesAreTaken) {
    const CommandLine line = Parse({"--headless", "--simulate", "--virtual-time", "--script",
                                    "two.LDR", "--data", "results.csv"});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_TRUE(line.headless && line.simulate && line.virtualTime);
    EXPECT_FALSE(line.help || line.version);
    EXPECT_EQ(line.script, "two.LDR");
    EXPECT_EQ(line.dataFile, "results.csv");

    // Both the short and long spellings set their flag.
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
    // A value that looks like an option is still the value.
    EXPECT_EQ(Parse({"--data", "--headless"}).dataFile, "--headless");
}

TEST(CommandLineTest, AnalyzeTakesItsGroupingWordsAndColumnTitles) {
    const CommandLine line = Parse({"--analyze", "r.csv", "--group", "v (µm/s)", "--confidence",
                                    "0.9", "--report", "r.pdf", "--json", "r.json"});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.analyzeFile, "r.csv");
    EXPECT_DOUBLE_EQ(line.analyzeConfidence, 0.9);
    EXPECT_EQ(line.reportFile, "r.pdf");
    EXPECT_EQ(line.jsonFile, "r.json");
    // The group words pass in lower or upper case and in singular or plural, and a column title
    // such as "v (µm/s)" passes too; only a word matching none of them is refused.
    for (const char* word : {"rate", "comment", "none", "nom rate", "comments", "NONE"})
        EXPECT_TRUE(Parse({"--analyze", "r.csv", "--group", word}).error.isEmpty()) << word;
    EXPECT_TRUE(Parse({"--analyze", "r.csv", "--group", "speed"}).error.startsWith(
        "--group takes rate, comment or none"));
}

// Qt's own options, with their values, set no flag of this program.
TEST(CommandLineTest, QtWindowOptionsAndPlainWordsAreLeftToTheWindows) {
    const CommandLine line = Parse({"-platform", "offscreen", "-style", "fusion", "-reverse"});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_FALSE(line.headless || line.help);
}

}  // namespace
