/*
 * Tests for the parameter utilities: checking and prompting for typed numbers, range checks, array
 * extremes, the number, hex and padded text formats, word splitting, CSV quoting, float bit
 * patterns, pound conversion, saved window geometry and the string builder. Fixture tests run on
 * ProgramFixture, whose dialogs object records each box shown, with kind, title, text and style,
 * for later comparison. Each expected box or input answer is scripted on dialogs before the call
 * that raises it, in the order the boxes will appear. Plain TEST cases use no program state.
 */
#include <gtest/gtest.h>

#include <QtGlobal>
#include <limits>
#include <vector>

#include "seams/Services.h"
#include "params/FormPosition.h"
#include "params/StringBuilder.h"
#include "params/Utilities.h"
#include "support/ProgramFixture.h"

namespace {
// The last dialog shown must be exactly this message box.
void ExpectLastBox(const ScriptedDialogs& dialogs, const QString& title, const QString& text,
                   int style) {
    // The assertion ends the helper when no box was shown, so Last() is only read when a record
    // exists.
    ASSERT_FALSE(dialogs.shown.empty());
    const DialogRecord& box = dialogs.Last();
    EXPECT_EQ(box.kind, "MsgBox");
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.style, style);
}
}  // namespace

// --- Typed numbers ---------------------------------------------------------

class ValidateNumberTest : public ProgramFixture {};

// ValidateNumber returns false on acceptance and writes the parsed value into result. Both bounds,
// 0.5 and 1e6, are inclusive, surrounding blanks are ignored and exponent form such as "1e3" is
// read as 1000.
TEST_F(ValidateNumberTest, AcceptsTheBoundsAndWhatLiesBetween) {
    for (const char* entry : {"0.5", "1000000", " 42.25 ", "1e3"}) {
        double result = -1;
        EXPECT_FALSE(ValidateNumber(entry, result, 0.5, 1e6, "Speed", "um/s")) << entry;
        EXPECT_EQ(result, QString(entry).toDouble()) << entry;
    }
    // The transcript is printed only when a box was shown unexpectedly, so the failure lists it.
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// A refusal returns true and leaves result at its old 7. The message prints the bounds as 0.5 and
// 1000000, not in exponent form, under the title "Bad Value".
TEST_F(ValidateNumberTest, OutsideTheRangeSaysSoUnderBadValue) {
    for (const char* entry : {"0.49", "1000001", "-3"}) {
        double result = 7;
        dialogs.Expect("Bad Value");
        EXPECT_TRUE(ValidateNumber(entry, result, 0.5, 1e6, "Speed", "um/s")) << entry;
        EXPECT_EQ(result, 7);
        ExpectLastBox(dialogs, "Bad Value", "Speed is outside the range 0.5 to 1000000 um/s",
                      Mb::Critical);
    }
}

// Non-numbers raise a box whose title has a lower-case "value", unlike the range box. An empty
// text, trailing letters and a decimal comma all count as non-numbers.
TEST_F(ValidateNumberTest, TextThatIsNoNumberSaysSoUnderBadLowerCaseValue) {
    for (const char* entry : {"abc", "", "12x", "1,5"}) {
        double result = 7;
        dialogs.Expect("Bad value");
        EXPECT_TRUE(ValidateNumber(entry, result, 0, 10, "Gap", "mm")) << entry;
        EXPECT_EQ(result, 7);
        ExpectLastBox(dialogs, "Bad value", "Gap must be a number", Mb::Critical);
    }
}

class ValidateIntegerTest : public ProgramFixture {};

// ValidateInteger returns true on acceptance, the reverse of ValidateNumber. The value is rounded
// with halves going to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4, and the entry text
// is rewritten as the rounded integer.
TEST_F(ValidateIntegerTest, AcceptedEntryIsRoundedIntoResultAndEntry) {
    const struct {
        const char* entry;
        int32_t expected;
    } cases[] = {{" 3 ", 3}, {"1", 1}, {"10", 10}, {"2.5", 2}, {"3.5", 4}, {"7.6", 8}};
    for (const auto& c : cases) {
        QString entry = c.entry;
        int32_t result = -1;
        EXPECT_TRUE(ValidateInteger(entry, result, 1, 10)) << c.entry;
        EXPECT_EQ(result, c.expected) << c.entry;
        EXPECT_EQ(entry, QString::number(c.expected)) << c.entry;
    }
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// Refusals return false, leave both the entry and the result alone, and show an untitled
// Exclamation box. 0.4 rounds below the minimum of 1. ±1e12, far outside the int32 range, is
// reported as out of range. With bounds given as 10 to 1 even 5 is refused, so unlike InRange the
// order of the bounds matters here.
TEST_F(ValidateIntegerTest, RefusalsLeaveEntryAndResultAlone) {
    const struct {
        const char* entry;
        int32_t minimum, maximum;
        const char* message;
    } cases[] = {
        {"11", 1, 10, "Value out of range 1 to 10"},
        {"0.4", 1, 10, "Value out of range 1 to 10"},
        {"1e12", 1, 10, "Value out of range 1 to 10"},
        {"-1e12", -5, 10, "Value out of range -5 to 10"},
        {"5", 10, 1, "Value out of range 10 to 1"},
        {"x", 1, 10, "bad value"},
        {"", 1, 10, "bad value"},
    };
    for (const auto& c : cases) {
        QString entry = c.entry;
        int32_t result = -1;
        dialogs.Expect(c.message);
        EXPECT_FALSE(ValidateInteger(entry, result, c.minimum, c.maximum)) << c.entry;
        EXPECT_EQ(result, -1) << c.entry;
        EXPECT_EQ(entry, c.entry);
        ExpectLastBox(dialogs, "", c.message, Mb::Exclamation);
    }
}

class AskNumberTest : public ProgramFixture {};

// The scripted empty answer counts as a cancel, so AskNumber returns false without further boxes.
// The prompt shows the current value in brackets as "[2.5]".
TEST_F(AskNumberTest, CancelReturnsFalseAtOnceAndKeepsTheValue) {
    double value = 2.5;
    dialogs.ExpectInput("SPEED", "");
    EXPECT_FALSE(AskNumber("New speed?", "SPEED", value, 0, 10));
    EXPECT_EQ(value, 2.5);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "InputBox");
    EXPECT_EQ(dialogs.shown[0].text, "New speed? [2.5]");  // prompt [default text]
}

// Each bad answer raises an untitled OkOnly box and the input box is asked again. The loop ends
// only on an answer within 0.5 to 10 inclusive, here " 0.5 " with its blanks.
TEST_F(AskNumberTest, AsksAgainAfterNonNumericAndOutOfRangeAnswers) {
    double value = 2.5;
    dialogs.ExpectInput("SPEED", "x")
        .Expect("Non numeric value - please try again")
        .ExpectInput("SPEED", "10.5")
        .Expect("Value outside range of 0.5 to 10")
        .ExpectInput("SPEED", "0.1")
        .Expect("Value outside range of 0.5 to 10")
        .ExpectInput("SPEED", " 0.5 ");
    EXPECT_TRUE(AskNumber("New speed?", "SPEED", value, 0.5, 10));
    EXPECT_EQ(value, 0.5);
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(dialogs.shown[i].title, "");
        EXPECT_EQ(dialogs.shown[i].style, Mb::OkOnly);
    }
    EXPECT_EQ(dialogs.shown[1].text, "Non numeric value - please try again");
    EXPECT_EQ(dialogs.shown[3].text, "Value outside range of 0.5 to 10");
}

// The stored value is double(0.1f), not 0.1, so the answer passes through a float. Next, 1e40
// draws the range box even though 1e300 is the maximum; the empty answer after it returns false
// and keeps the earlier value.
TEST_F(AskNumberTest, TakesTheAnswerAtSinglePrecisionAndTheNewValueAsDefault) {
    double value = 1;
    dialogs.ExpectInput("GAP", "0.1");
    EXPECT_TRUE(AskNumber("Gap?", "GAP", value, 0, 1));
    EXPECT_EQ(value, double(0.1f));
    // An answer beyond the float range is out of range, not an overflow.
    dialogs.ExpectInput("GAP", "1e40").Expect("Value outside range").ExpectInput("GAP", "");
    EXPECT_FALSE(AskNumber("Gap?", "GAP", value, 0, 1e300));
    EXPECT_EQ(value, double(0.1f));
}

// Float 0.1 lies slightly above double 0.1, yet "0.1" is still accepted with 0.1 as the maximum.
// Every answer here equals one of its bounds, and the last case has both bounds equal at 0.3.
TEST_F(AskNumberTest, AnAnswerEqualToABoundIsAccepted) {
    const struct {
        const char* answer;
        double minimum, maximum;
    } cases[] = {
        {"0.01", 0.01, 10}, {"0.1", 0, 0.1}, {"0.00005", 0.00005, 5000}, {"0.3", 0.3, 0.3}};
    for (const auto& c : cases) {
        double value = 1;
        dialogs.ExpectInput("LOAD", c.answer);
        EXPECT_TRUE(AskNumber("Load?", "LOAD", value, c.minimum, c.maximum)) << c.answer;
        EXPECT_EQ(value, double(QString(c.answer).toFloat())) << c.answer;
    }
    // Just outside a bound is still outside.
    double value = 1;
    // 0.0099 lies below 0.01 by far more than float rounding, so it draws the range box. The empty
    // answer after it ends the loop with false.
    dialogs.ExpectInput("LOAD", "0.0099").Expect("Value outside range").ExpectInput("LOAD", "");
    EXPECT_FALSE(AskNumber("Load?", "LOAD", value, 0.01, 10));
}

namespace {
// Records the help context the input box is opened with.
class HelpRecordingDialogs : public ScriptedDialogs {
public:
    // Records the context and then hands the call to the scripted base, so the script is used up
    // as usual.
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     int helpContext) override {
        helpContexts.push_back(helpContext);
        return ScriptedDialogs::InputBox(prompt, title, defaultText, helpContext);
    }
    std::vector<int> helpContexts;
};
}  // namespace

// The recorder is swapped into Svc().dialogs for this test, and the saved pointer is put back
// before the checks. Both input boxes, the one answered "zz" and the one answered "3", must
// receive context 1234.
TEST_F(AskNumberTest, PassesTheHelpContextToEveryInputBox) {
    HelpRecordingDialogs recording;
    Dialogs* const saved = Svc().dialogs;
    Svc().dialogs = &recording;
    recording.ExpectInput("RATE", "zz").Expect("Non numeric").ExpectInput("RATE", "3");
    double value = 0;
    EXPECT_TRUE(AskNumber("Rate?", "RATE", value, 0, 5, 1234));
    Svc().dialogs = saved;
    EXPECT_EQ(value, 3);
    EXPECT_EQ(recording.helpContexts, (std::vector<int>{1234, 1234}));
}

// --- Ranges and arrays -----------------------------------------------------

TEST(InRange, InclusiveWhicheverBoundIsLarger) {
    // Both ends are included and the bounds may come in either order: 5 lies inside 1 to 10 and
    // also inside 10 to 1. Every row also checks that OutOfRange is the negation of InRange.
    const struct {
        double value, a, b;
        bool inside;
    } cases[] = {{5, 1, 10, true},  {5, 10, 1, true},   {1, 10, 1, true},   {10, 10, 1, true},
                 {0, 1, 10, false}, {11, 10, 1, false}, {-2, -1, -3, true}, {3, 3, 3, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(InRange(c.value, c.a, c.b), c.inside) << c.value << " " << c.a << " " << c.b;
        EXPECT_EQ(OutOfRange(c.value, c.a, c.b), !c.inside) << c.value;
    }
}

TEST(SwapValues, ExchangesBoth) {
    QString a = "left", b = "right";
    SwapValues(a, b);
    EXPECT_EQ(a, "right");
    EXPECT_EQ(b, "left");
}

TEST(MaxMinOfArray, LargestAndSmallestElement) {
    const std::vector<double> mixed{3, -1, 8, 2};
    EXPECT_EQ(MaxOfArray(mixed), 8);
    EXPECT_EQ(MinOfArray(mixed), -1);
    const std::vector<double> negative{-5, -3};
    EXPECT_EQ(MaxOfArray(negative), -3);
    EXPECT_EQ(MinOfArray(negative), -5);
}

// An empty vector gives 0 for both the maximum and the minimum, the same result as a vector
// holding only 0.
TEST(MaxMinOfArray, AnArrayWithNoDataGivesZero) {
    const std::vector<double> single{7};
    EXPECT_EQ(MaxOfArray(single), 7);
    EXPECT_EQ(MinOfArray(single), 7);
    EXPECT_EQ(MaxOfArray({}), 0);
    EXPECT_EQ(MinOfArray({}), 0);
}

// --- Number texts ----------------------------------------------------------

TEST(FormatFixed, DecimalsThenPaddingOrCutting) {
    // A negative width cuts the text and a positive one pads it on the left with blanks. Negative
    // decimals set an upper limit and drop trailing zeros: 2.5 stays "2.5", and 2 loses its point.
    // Halves round away from zero, 0.5 to "1" and -2.5 to "-3", and 2.675 gives "2.68" although
    // its double lies just below 2.675. -0.001 at 2 decimals loses its minus sign.
    const struct {
        double value;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {12.3456, -4, 3, "12.34"},  // cut after |width| + 1 characters
        {12345.6, -4, 3, "12345"},  // point beyond |width|: cut before it
        {-12.5, -4, 1, "-12.5"},      {1.23456, -2, 5, "1.2"}, {12.5, 0, 2, "12"},
        {123456, -4, 0, "123456"},                      // no point: integer digits are never cut
        {123456.7, -4, -2, "123456"}, {2, 1, -2, "2"},  // "2." loses its point
        {2.5, 1, -2, "2.5"},          {0.00004, 1, -4, "0"},   {3.14159, 1, -1, "3.1"},
        {1.25, 6, 2, "  1.25"},  // padded, never cut
        {-1.25, 3, 2, "-1.25"},       {2.675, 1, 2, "2.68"},   {0.5, 1, 0, "1"},
        {-2.5, 1, 0, "-3"},           {99.96, 1, 1, "100.0"},  {-0.001, 5, 2, " 0.00"},
        {1e6, 1, 1, "1000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), QString(c.expected))
            << c.value << ", " << c.width << ", " << c.decimals;
}

// Positive digit counts keep trailing zeros and negative ones drop them. The exponent form is
// chosen from the value before rounding: 999.7 has exponent 2 and prints in fixed form as "1000",
// while 1000 itself has exponent 3 and prints as 1.00E+03. Zero, 0.05 and 0.0001234 also take the
// exponent form, while 0.5 and 0.1 stay fixed.
TEST(FormatSignificant, FiguresAndExponentForm) {
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {1234.5, 3, "1.23E+03"},   {0.5, 3, "0.500"},     {0, 3, "0.00E+00"},
        {12.345, 3, "12.3"},       {123.4, 3, "123"},     {1000, 3, "1.00E+03"},
        {999.7, 3, "1000"},        {0.05, 3, "5.00E-02"}, {-1234.5, 3, "-1.23E+03"},
        {0.0001234, 2, "1.2E-04"}, {1e-5, 1, "1E-05"},    {0.5, -3, "0.5"},
        {1200, -2, "1.2E+03"},     {12.5, -4, "12.5"},    {0.1, 3, "0.100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSignificant(c.value, c.digits), QString(c.expected))
            << c.value << ", " << c.digits;
}

// For ±infinity and NaN, any digit count gives QString::number's own text.
TEST(FormatSignificant, InfinityAndNaNHaveNoFiguresToCount) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {inf, -inf, std::numeric_limits<double>::quiet_NaN()})
        for (int digits : {3, -3, 0})
            EXPECT_EQ(FormatSignificant(value, digits), QString::number(value)) << value;
    // The largest finite numbers still have their figures counted.
    EXPECT_EQ(FormatSignificant(1.7e308, 2), "1.7E+308");
}

// The value takes the decimals and zero padding of the sample's layout rather than its own.
// 3.14159 laid out like -2.5 with 2 decimals gives "3.14". Integer digits beyond the layout are
// kept, as 123.456 shows with "123.5".
TEST(FormatLike, UsesTheSampleDigitLayout) {
    const struct {
        double value, sample;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {0.01234, 12.345678, -5, 5, "0.012"},  // speed "12.345" -> "0.000"
        {3.14159, -2.5, 1, 2, "3.14"},         // "-2.50" -> "0.00"
        {5, 12.3, 6, 1, "  05.0"},             // blanks of the padding stay
        {123.456, 1.5, 1, 1, "123.5"},
        {7.25, 40, 1, 0, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLike(c.value, c.sample, c.width, c.decimals), QString(c.expected))
            << c.value << " like " << c.sample;
}

// The width is a minimum. Longer numbers, signs included, come out whole.
TEST(FormatRight, PadsWithBlanksNeverCuts) {
    EXPECT_EQ(FormatRight(42, 5), "   42");
    EXPECT_EQ(FormatRight(-7, 1), "-7");
    EXPECT_EQ(FormatRight(123456, 3), "123456");
}

// The value is taken as a 32-bit two's-complement number in upper-case hex. It is padded with
// zeros to the width and then cut to its first width characters, not its last: 74565 is 0x12345
// and gives "1234" at width 4, and -2 at width 10 gives "00FFFFFFFE". Hex4 uses width 4.
TEST(HexFixed, UpperCasePaddedThenCutToWidth) {
    const struct {
        int32_t value;
        int width;
        const char* expected;
    } cases[] = {{74565, 4, "1234"}, {255, 4, "00FF"}, {-1, 4, "FFFF"},        {-1, 8, "FFFFFFFF"},
                 {0xABC, 2, "AB"},   {10, 0, ""},      {-2, 10, "00FFFFFFFE"}, {0, 1, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(HexFixed(c.value, c.width), QString(c.expected)) << c.value << ", " << c.width;
    EXPECT_EQ(Hex4(10), "000A");
    EXPECT_EQ(Hex4(0x1F2E3), "1F2E");
}

// --- Text ------------------------------------------------------------------

TEST(PadAndRepeat, GrowByWholePiecesNeverShrink) {
    EXPECT_EQ(PadLeft("7", 3, "0"), "007");
    EXPECT_EQ(PadLeft("abc", 2, "x"), "abc");
    EXPECT_EQ(PadLeft("1", 4, "ab"), "abab1");
    EXPECT_EQ(PadLeft("1", 4, ""), "1");
    EXPECT_EQ(RepeatText("-", 5), "-----");
    EXPECT_EQ(RepeatText("ab", 5), "ababab");
    EXPECT_EQ(RepeatText("x", 0), "");
    EXPECT_EQ(RepeatText("", 3), "");
}

// Any character found in the set is stripped from either end, while inner ones stay. An empty set
// changes nothing.
TEST(TrimSet, RemovesSetCharactersFromBothEndsOnly) {
    EXPECT_EQ(TrimSet(" ,a b, ", " ,"), "a b");
    EXPECT_EQ(TrimSet(",,,", ","), "");
    EXPECT_EQ(TrimSet("abc", ""), "abc");
    EXPECT_EQ(TrimSet("\"quoted\"", "\""), "quoted");
}

// Words are runs of non-delimiter characters, and word numbers and start positions count from 1:
// in "a  b=c" the words start at 1, 4 and 6. An empty delimiter set makes the whole text one word.
// A word number of 0, a negative one or one past the count gives start 0 and an empty word.
TEST(Words, CountStartAndGet) {
    const struct {
        const char* text;
        const char* delimiters;
        int count;
        std::vector<int> starts;
        std::vector<const char*> words;
    } cases[] = {
        {"a  b=c", " =", 3, {1, 4, 6}, {"a", "b", "c"}},
        {"Modulus = 72", " =", 2, {1, 11}, {"Modulus", "72"}},
        {"  ab cd ", " ", 2, {3, 6}, {"ab", "cd"}},
        {"", " ", 0, {}, {}},
        {"   ", " ", 0, {}, {}},
        {"one", "", 1, {1}, {"one"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountWords(c.text, c.delimiters), c.count) << c.text;
        for (int n = 1; n <= c.count; ++n) {
            EXPECT_EQ(WordStart(n, c.text, c.delimiters), c.starts[n - 1]) << c.text << " " << n;
            EXPECT_EQ(GetWord(n, c.text, c.delimiters), c.words[n - 1]) << c.text << " " << n;
        }
        for (int n : {0, -1, c.count + 1}) {
            EXPECT_EQ(WordStart(n, c.text, c.delimiters), 0) << c.text << " " << n;
            EXPECT_EQ(GetWord(n, c.text, c.delimiters), "") << c.text << " " << n;
        }
    }
}

// Each quote is doubled, and the field is wrapped in quotes only when it holds a comma or a quote.
// The result is both returned and written back into the argument.
TEST(CsvQuote, QuotesFieldsWithCommaOrQuoteAndChangesItsArgument) {
    const struct {
        const char* field;
        const char* quoted;
    } cases[] = {
        {"plain text", "plain text"}, {"", ""},
        {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},           {"1\" pipe, bent", "\"1\"\" pipe, bent\""},
    };
    for (const auto& c : cases) {
        QString text = c.field;
        EXPECT_EQ(CsvQuote(text), QString(c.quoted)) << c.field;
        EXPECT_EQ(text, QString(c.quoted)) << c.field;
    }
}

// IsIn(a, b) is true when a occurs in b as an exact, case-sensitive substring.
TEST(IsIn, ExactCaseSensitiveContainment) {
    EXPECT_TRUE(IsIn("b", "abc"));
    EXPECT_TRUE(IsIn("abc", "abc"));
    EXPECT_FALSE(IsIn("B", "abc"));
    EXPECT_FALSE(IsIn("abcd", "abc"));
}

// --- Bits and units --------------------------------------------------------

TEST(SingleBits, FloatBitPatternsBothWays) {
    // SingleToBits rounds the double to float before it takes the IEEE 754 bits. So 1e40 becomes
    // +infinity at 0x7F800000, 1.0000000001 becomes 1.0 and -0.0 keeps its sign bit. Patterns pass
    // through int32_t, so those with the top bit set are negative numbers.
    const struct {
        double value;
        uint32_t bits;
    } cases[] = {{1.0, 0x3F800000u},   {-2.0, 0xC0000000u},        {0.1, 0x3DCCCCCDu},
                 {0.0, 0x00000000u},   {-0.0, 0x80000000u},        {1e40, 0x7F800000u},
                 {-1e40, 0xFF800000u}, {1.0000000001, 0x3F800000u}};
    for (const auto& c : cases) {
        EXPECT_EQ(SingleToBits(c.value), int32_t(c.bits)) << c.value;
        EXPECT_EQ(SingleToBits(BitsToSingle(int32_t(c.bits))), int32_t(c.bits)) << c.value;
    }
    EXPECT_EQ(BitsToSingle(int32_t(0x3F800000u)), 1.0f);
    EXPECT_EQ(BitsToSingle(int32_t(0xC0000000u)), -2.0f);
    EXPECT_EQ(BitsToSingle(int32_t(0x3DCCCCCDu)), 0.1f);
}

// Each byte becomes the character with the same code, 0 to 255, without any decoding, and the zero
// byte is kept as a character.
TEST(BytesToText, OneCharacterPerByte) {
    const QByteArray bytes("\x00\x41\xE9\xFF", 4);
    const QString text = BytesToText(bytes);
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0].unicode(), 0);
    EXPECT_EQ(text[1], QChar('A'));
    EXPECT_EQ(text[2].unicode(), 0xE9);
    EXPECT_EQ(text[3].unicode(), 0xFF);
}

// The factor is 0.453, so 10 pounds gives 4.53 and -2 gives -0.906.
TEST(PoundsToKilograms, Factor0453) {
    EXPECT_DOUBLE_EQ(PoundsToKilograms(10), 4.53);
    EXPECT_DOUBLE_EQ(PoundsToKilograms(-2), -0.906);
}

// Word i is 1 + i % 7 copies of letter i % 26, followed by " = " when i is divisible by 3 and by "
// " otherwise. From 0 to 199999, 66667 values of i are divisible by 3. With only a blank as
// delimiter each "=" therefore adds a word, for 266667 in all. The last word, i = 199999, has 1 +
// 2 = 3 letters.
TEST(Words, ALongTextIsCountedInOnePass) {
    // 200 000 words of varied lengths and runs of delimiters; counting them
    // word by word from the start each time would take minutes.
    QString text;
    for (int i = 0; i < 200000; ++i) {
        text += QString(1 + i % 7, QChar('a' + i % 26));
        text += i % 3 == 0 ? QStringLiteral(" = ") : QStringLiteral(" ");
    }
    EXPECT_EQ(CountWords(text, " ="), 200000);
    EXPECT_EQ(CountWords(text, " "), 200000 + 66667);  // every "=" is a word of its own
    EXPECT_EQ(CountWords(text, ""), 1);
    EXPECT_EQ(GetWord(200000, text, " ="), QString(1 + 199999 % 7, QChar('a' + 199999 % 26)));
}

// --- Window position -------------------------------------------------------

class FormPositionTest : public ProgramFixture {};

// The four values are kept under "<ProgramType>/<window>_Top", _Left, _Width and _Height, each as
// the float's shortest text. A FormGeometry lists top, left, width and height in that order.
TEST_F(FormPositionTest, SavesFourSinglesUnderTheWindowNameInTheProgramSection) {
    SaveFormPosition("frmBigPlot", {10.5f, 20, 300.25f, 0.1f});
    const QString section = Prog.ProgramType + "/";
    EXPECT_EQ(settings.values.value(section + "frmBigPlot_Top"), "10.5");
    EXPECT_EQ(settings.values.value(section + "frmBigPlot_Left"), "20");
    EXPECT_EQ(settings.values.value(section + "frmBigPlot_Width"), "300.25");
    EXPECT_EQ(settings.values.value(section + "frmBigPlot_Height"), "0.1");
    EXPECT_EQ(settings.values.size(), 4);

    const FormGeometry back = RestoreFormPosition("frmBigPlot", {1, 2, 3, 4});
    EXPECT_EQ(back.top, 10.5f);
    EXPECT_EQ(back.left, 20.0f);
    EXPECT_EQ(back.width, 300.25f);
    EXPECT_EQ(back.height, 0.1f);
}

// Each of the four values is read on its own. An unreadable Width falls back to the current width,
// 3, while the other three come from settings. A window with nothing saved keeps all four current
// values.
TEST_F(FormPositionTest, MissingOrUnreadableValuesKeepTheCurrentGeometry) {
    SaveFormPosition("frmPlot", {5, 6, 7, 8});
    settings.values[Prog.ProgramType + "/frmPlot_Width"] = "wide";
    const FormGeometry plot = RestoreFormPosition("frmPlot", {1, 2, 3, 4});
    EXPECT_EQ(plot.top, 5);
    EXPECT_EQ(plot.left, 6);
    EXPECT_EQ(plot.width, 3);
    EXPECT_EQ(plot.height, 8);

    const FormGeometry other = RestoreFormPosition("frmBigPlot", {1, 2, 3, 4});
    EXPECT_EQ(other.top, 1);
    EXPECT_EQ(other.left, 2);
    EXPECT_EQ(other.width, 3);
    EXPECT_EQ(other.height, 4);
}

// Finite values are cut toward zero: 99.9 gives 99 and -0.5 gives 0. 16777215 is 2^24 - 1 and
// passes exactly. Values beyond the int32 range, such as ±3e9, as well as the infinities and NaN,
// give the fallback 7.
TEST(WholePixels, StoredValuesNoWindowCouldHaveKeepTheCurrentOne) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float stored;
        int expected;
    } cases[] = {
        {120.0f, 120},
        {-35.0f, -35},
        {99.9f, 99},
        {-0.5f, 0},
        {16777215.0f, 16777215},
        {1e30f, 7},
        {-1e30f, 7},
        {3e9f, 7},
        {-3e9f, 7},
        {inf, 7},
        {-inf, 7},
        {std::numeric_limits<float>::quiet_NaN(), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(WholePixels(c.stored, 7), c.expected) << c.stored;
}

// --- StringBuilder ---------------------------------------------------------

namespace {
// Lines captured by CaptureDebug. They are cleared before each capture, because the handler only
// appends.
QStringList debugLines;
void CaptureDebug(QtMsgType, const QMessageLogContext&, const QString& message) {
    debugLines << message;
}
}  // namespace

// Add appends text as it is, while AddLine also ends the line with CR LF, so an empty AddLine adds
// just CR LF. WriteToDebug sends the whole text as a single debug message. The test catches it
// with its own Qt message handler and restores the previous handler right after.
TEST(StringBuilder, CollectsTextWithCrLfLines) {
    StringBuilder builder;
    EXPECT_EQ(builder.ToString(), "");
    builder.Add("Fiber ");
    builder.AddLine("7");
    builder.AddLine("");
    builder.Add("end");
    EXPECT_EQ(builder.ToString(), "Fiber 7\r\n\r\nend");

    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureDebug);
    builder.WriteToDebug();
    qInstallMessageHandler(previous);
    EXPECT_EQ(debugLines, QStringList{"Fiber 7\r\n\r\nend"});

    builder.Clear();
    EXPECT_EQ(builder.ToString(), "");
}
