/*
 * Turns data-file lines into datasheet fields, and datasheet rows back into file lines.
 * SplitDataLine unquotes and trims a line into a packed buffer in which each field is preceded by
 * a NUL. CheckDataLine then counts doubtful cells into Data.CorruptCount and may widen an
 * old-format line by one empty column once the person agrees. ParseDataLine copies the result into
 * Data.Fields, which PutFieldsInRow puts in the grid. Writing goes the other way: grd2arr and
 * FieldsToLine build a line through Data.Fields, while AppendFileLine reads the grid's stored
 * UTF-8 cells directly and quotes them only where needed.
 */
#include "data/DataLine.h"

#include <algorithm>
#include <cstring>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "program/DatasheetLayout.h"
#include "params/TextCodec.h"

namespace {

// The column an old-format file lacks: the nominal stress rate.
constexpr int kNominalRateCol = 10;

// Space, tab, CR, LF, vertical tab and form feed count as blanks; these are what SplitDataLine
// trims from both ends of each field.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Copies unquoted text to `out`; a doubled quote in it stands for one quote.
// Returns the end of what was written.
char* CopyUnquoted(QByteArrayView text, char* out) {
    // Each quote is found with memchr and copied. When a second quote follows, that one is
    // skipped, so `a""b` gives `a"b`. A lone quote is kept as it is.
    const char* p = text.data();
    const char* end = p + text.size();
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!quote) {
            std::memcpy(out, p, size_t(end - p));
            return out + (end - p);
        }
        const bool pair = quote + 1 < end && quote[1] == '"';
        std::memcpy(out, p, size_t(quote + 1 - p));
        out += quote + 1 - p;
        p = quote + (pair ? 2 : 1);
    }
}

// Copies quoted text; a line break in it (other programs write them inside
// quotes) becomes a blank, as the cell is shown and written back.
char* CopyQuotedText(const char* from, qsizetype size, char* out) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = from[i];
        *out++ = c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

// Copies a quoted field from just after its opening quote; `pos` becomes the
// position after the closing quote, or -1 when the line ends first.
char* CopyQuoted(QByteArrayView line, qsizetype& pos, char* out) {
    for (;;) {
        // Each doubled quote is written once and the scan goes on; the first single quote ends the
        // field. Example: with `pos` just after the opening quote of `"x""y",z`, the result is
        // `x"y` and `pos` lands on the comma.
        const qsizetype quote = line.indexOf('"', pos);
        // With no closing quote, the rest of the line is kept as field text, and -1 tells the
        // caller the field was unterminated.
        if (quote < 0) {
            out = CopyQuotedText(line.data() + pos, line.size() - pos, out);
            pos = -1;
            return out;
        }
        out = CopyQuotedText(line.data() + pos, quote - pos, out);
        if (quote + 1 < line.size() && line[quote + 1] == '"') {
            *out++ = '"';
            pos = quote + 2;
            continue;
        }
        pos = quote + 1;
        return out;
    }
}

// The number and date checks, on UTF-8 bytes or UTF-16 text alike.
template <typename C>
struct Text {
    // A view of `n` characters at `p`. At widens each unit to int, so one set of checks compares
    // ASCII values for both char and char16_t.
    const C* p;
    qsizetype n;
    int At(qsizetype i) const { return int(p[i]); }
    bool Digit(qsizetype i) const { return At(i) >= '0' && At(i) <= '9'; }
};

// Accepts an optional sign, then digits with at most one decimal point and at least one digit in
// all, then optionally e, E, d or D with an optional sign and at least one digit, and nothing
// else. So "-.5e3" and "2." pass, while "." and "1e" fail; blanks are not skipped.
template <typename C>
bool Number(Text<C> s) {
    qsizetype i = 0;
    if (i < s.n && (s.At(i) == '+' || s.At(i) == '-'))
        ++i;
    qsizetype digits = 0;
    for (; i < s.n && s.Digit(i); ++i) ++digits;
    if (i < s.n && s.At(i) == '.')
        for (++i; i < s.n && s.Digit(i); ++i) ++digits;
    if (digits == 0)
        return false;
    if (i < s.n && (s.At(i) == 'e' || s.At(i) == 'E' || s.At(i) == 'd' || s.At(i) == 'D')) {
        ++i;
        if (i < s.n && (s.At(i) == '+' || s.At(i) == '-'))
            ++i;
        qsizetype exponent = 0;
        for (; i < s.n && s.Digit(i); ++i) ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == s.n;
}

// Splits at `sep` into at most `max` runs of 1 to `maxDigits` digits.
template <typename C>
int DigitGroups(Text<C> s, int sep, int maxDigits, int* values, int* widths, int max) {
    // Returns the number of groups, or 0 when a run is empty or too long, when a character other
    // than `sep` follows it, or when more than `max` groups stand in the text. Example: "12:34:56"
    // with ':' and max 3 gives 3 (values 12, 34, 56, widths 2 each); "12::34" and "1:2:3:4" give
    // 0.
    int count = 0;
    qsizetype i = 0;
    for (;;) {
        if (count == max)
            return 0;
        int value = 0, width = 0;
        for (; i < s.n && s.Digit(i); ++i, ++width) {
            if (width == maxDigits)
                return 0;  // too long a run: also before its value could overflow
            value = value * 10 + (s.At(i) - '0');
        }
        if (width == 0)
            return 0;
        values[count] = value;
        widths[count++] = width;
        if (i == s.n)
            return count;
        if (s.At(i) != sep)
            return 0;
        ++i;
    }
}

// The table allows 29 February, and the leap test then refuses it in other years. A two-digit year
// below 30 maps to 20xx, any other to 19xx. So (23, 2, 29, true) is 2023 and fails, while (24, 2,
// 29, true) passes.
bool ValidYmd(int y, int m, int d, bool shortYear) {
    if (m < 1 || m > 12 || d < 1)
        return false;
    if (shortYear)
        y += y < 30 ? 2000 : 1900;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > days[m - 1])
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

// Each separator is tried in turn. Two groups are a month and a day in either order, checked in
// the leap year 2000. Three groups may be year-month-day, month-day-year or day-month-year, and
// the year counts as two-digit when it has at most two digits. Example: "24/02/29" passes as
// 2024-02-29 and "31.12.1999" as day-month-year.
template <typename C>
bool CalendarDate(Text<C> s) {
    for (int sep : {'/', '-', '.'}) {
        int v[3], w[3];
        const int parts = DigitGroups(s, sep, 4, v, w, 3);
        if (parts == 2 && (ValidYmd(2000, v[0], v[1], false) || ValidYmd(2000, v[1], v[0], false)))
            return true;
        if (parts == 3 &&
            (ValidYmd(v[0], v[1], v[2], w[0] <= 2) || ValidYmd(v[2], v[0], v[1], w[2] <= 2) ||
             ValidYmd(v[2], v[1], v[0], w[2] <= 2)))
            return true;
    }
    return false;
}

// A trailing am or pm, in any letter case, is dropped with the blanks before it and lowers the
// hour limit to 12. Two or three colon groups of one or two digits must then follow, with minutes
// and seconds up to 59. "12:30 pm" passes; "13:05 pm" and "7" fail.
template <typename C>
bool ClockTime(Text<C> s) {
    int hourLimit = 23;
    if (s.n >= 2) {
        // OR-ing 0x20 folds ASCII capitals to lower case, so "PM" and "pm" compare alike.
        const int a = s.At(s.n - 2) | 0x20, m = s.At(s.n - 1) | 0x20;
        if ((a == 'a' || a == 'p') && m == 'm') {
            s.n -= 2;
            while (s.n > 0 && s.At(s.n - 1) == ' ') --s.n;
            hourLimit = 12;
        }
    }
    int v[3], w[3];
    const int parts = DigitGroups(s, ':', 2, v, w, 3);
    if (parts < 2 || v[0] > hourLimit || v[1] > 59)
        return false;
    // The seconds are read only when a third group exists.
    return parts == 2 || v[2] <= 59;
}

// After outer spaces are trimmed, the text must be a date alone, a time alone, or a date and a
// time split at the first inner space, as in "24/02/29 10:15 pm". "10:15 24/02/29" fails, because
// the part before the space is tried only as a date.
template <typename C>
bool DateOrTime(Text<C> s) {
    while (s.n > 0 && s.At(0) == ' ') ++s.p, --s.n;
    while (s.n > 0 && s.At(s.n - 1) == ' ') --s.n;
    if (s.n == 0)
        return false;
    if (CalendarDate(s) || ClockTime(s))
        return true;
    for (qsizetype i = 1; i < s.n; ++i)
        if (s.At(i) == ' ')
            return CalendarDate(Text<C>{s.p, i}) && ClockTime(Text<C>{s.p + i + 1, s.n - i - 1});
    return false;
}

// The automatic mode's "loop:index" in the break-index column.
bool IsLoopIndexText(QByteArrayView s) {
    // Exactly two runs of 1 to 9 digits joined by one colon, such as "3:120"; at most nine digits
    // keep each value within int.
    int v[2], w[2];
    return DigitGroups(Text<char>{s.data(), s.size()}, ':', 9, v, w, 2) == 2;
}

// Counts one doubtful item; the count stops at 32767.
void AddCorrupt() {
    if (Data.CorruptCount < 32767)
        ++Data.CorruptCount;
}

bool AskToImport() {
    const QString message =
        "The data file has a missing column. This is possibly caused by attempting to read a "
        "data file written using an earlier version of BIVANE. Starting with version 0.141 (this "
        "version is " +
        Prog.VersionString +
        ") an extra column was added for the nominal stress rate for "
        "use with ITM-13.\r\rDo you want to import this data file and insert the "
        "new column?";
    // True only when Go returns 1. The caller then sets import mode, so later short lines are
    // widened without asking again while it stays set.
    return Go(message, {"&Import", "&Stop reading file"}, Mb::Exclamation,
              "DATA FILE FORMAT ERROR") == 1;
}

// Inserts the missing nominal stress-rate column as an empty field.
void InsertNominalRateColumn(SplitFields& f) {
    // A second NUL goes in just before the NUL that precedes field 10, so an empty field 10
    // appears and each later field moves on by one byte and one index. Example: with field 10 at
    // offset 50, a NUL goes in at 49, the new empty field 10 starts at 50, and the old field 10
    // becomes field 11 at 51.
    const qsizetype at = f.start[kNominalRateCol] - 1;
    f.packed.insert(at, '\0');
    // Walks down from the last field, so no entry is overwritten before it has been moved.
    for (int i = f.count; i >= kNominalRateCol; --i) {
        f.start[i + 1] = f.start[i] + 1;
        f.length[i + 1] = f.length[i];
    }
    f.start[kNominalRateCol] = at + 1;
    f.length[kNominalRateCol] = 0;
    ++f.count;
}

QString WithoutLineBreaks(QString text) {
    // Each CR and each LF becomes one blank, so a CR LF pair gives two.
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

// True when the UTF-8 cell can go to the file byte for byte.
bool PlainAscii(QByteArrayView cell) {
    // A byte with the top bit set, a comma, a quote or a line break sends the cell through quoting
    // and encoding instead.
    for (char c : cell)
        if ((c & 0x80) || c == ',' || c == '"' || c == '\r' || c == '\n')
            return false;
    return true;
}

// A line whose first cell starts with ";" would read back as a comment.
template <typename Text>
bool StartsLikeComment(const Text& cell) {
    // Leading spaces and tabs are skipped, and an empty or all-blank cell does not count. Used on
    // QString and on UTF-8 bytes alike.
    for (auto c : cell) {
        if (c == ' ' || c == '\t')
            continue;
        return c == ';';
    }
    return false;
}

QString QuoteAlways(QString text) {
    // Example: `a"b` becomes `"a""b"`.
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// The cell of column `col` as a file line holds it.
QString FileCell(const QString& cell, int col) {
    // Column 1 text such as " ;x" is quoted even without a comma or quote, so it reads back as a
    // cell, not as a comment line.
    if (col == 1 && StartsLikeComment(cell))
        return QuoteAlways(WithoutLineBreaks(cell));
    return QuoteCell(cell);
}

}  // namespace

void SplitDataLine(QByteArrayView line, int maxFields, SplitFields& out) {
    // The flags and the count are reset first, so a reused SplitFields keeps nothing of an earlier
    // line.
    out.count = 0;
    out.leftover = false;
    out.unterminated = false;
    // Capped to what the start and length arrays can index.
    maxFields = std::min(maxFields, SplitFields::MaxFields);
    const qsizetype n = line.size();
    // An empty line yields no fields at all, not one empty field.
    if (n == 0) {
        out.packed.clear();
        return;
    }
    // Unquoting never lengthens a field, so the line and one separator per
    // field bound what is written.
    out.packed.resize(n + maxFields + 1);
    char* const begin = out.packed.data();
    char* w = begin;
    qsizetype pos = 0;
    // Example: ` a ,"b""c",` gives three fields, "a", `b"c` and an empty one, packed as NUL a NUL
    // b " c NUL.
    for (;;) {
        // Once `maxFields` fields are read, any text still unread is reported as leftover; here
        // `pos` stands just past a comma.
        if (out.count == maxFields) {
            out.leftover = pos < n;
            break;
        }
        *w++ = '\0';
        char* const field = w;
        if (pos < n && line[pos] == '"') {
            ++pos;
            w = CopyQuoted(line, pos, w);
            // The field keeps what was read, and `pos` jumps to the end, so the comma search below
            // finds nothing more.
            if (pos < 0) {
                out.unterminated = true;
                pos = n;
            }
        }
        // Unquoted text, or what stands between a closing quote and the comma.
        qsizetype comma = line.indexOf(',', pos);
        if (comma < 0)
            comma = n;
        w = CopyUnquoted(line.sliced(pos, comma - pos), w);
        pos = comma;
        // The blanks around the field are dropped.
        char* first = field;
        while (w > first && IsBlank(w[-1])) --w;
        while (first < w && IsBlank(*first)) ++first;
        // Moving the text to the field start keeps each field right after its NUL. Blanks that
        // stood inside quotes at the field's ends are trimmed as well.
        if (first > field) {
            std::memmove(field, first, size_t(w - first));
            w -= first - field;
        }
        ++out.count;
        // Offsets are kept from index 1, so `start[i]` matches column i of the grid.
        out.start[out.count] = field - begin;
        out.length[out.count] = w - field;
        if (pos >= n)
            break;
        ++pos;  // past the comma: another field follows, even if empty
    }
    // The buffer is cut to what was written.
    out.packed.resize(w - begin);
}

bool IsNumberText(QByteArrayView s) {
    // No trimming here; fields from SplitDataLine are already trimmed.
    return Number(Text<char>{s.data(), s.size()});
}

bool IsNumberText(QStringView s) {
    // Unlike the byte version, this one trims the text first.
    s = s.trimmed();
    return Number(Text<char16_t>{s.utf16(), s.size()});
}

bool IsDateText(QByteArrayView s) {
    return DateOrTime(Text<char>{s.data(), s.size()});
}

bool IsDateText(QStringView s) {
    return DateOrTime(Text<char16_t>{s.utf16(), s.size()});
}

bool CheckDataLine(SplitFields& f) {
    const int numCols = Data.NumCols;
    // A line one field short of the NumCols - 1 data columns is taken as old format, when the
    // layout allows it and the line reaches column 10, where the missing column goes. Example:
    // with NumCols 21, 20 fields are expected, and 19 trigger the import.
    if (f.count == numCols - 2 && CurrentDatasheetLayout().ImportsOldFormat &&
        f.count >= kNominalRateCol) {
        // The person is asked only while import mode is off.
        if (!Data.ImportMode) {
            if (!AskToImport())
                return false;
            Data.ImportMode = true;
        }
        InsertNominalRateColumn(f);
    }
    // Each of these adds one: too few fields, text past the last field, and an unclosed quote.
    if (f.count < numCols - 1)
        AddCorrupt();
    if (f.leftover)
        AddCorrupt();
    if (f.unterminated)
        AddCorrupt();
    // Only the first NumCheckedCols columns must hold numbers, dates, times or loop indexes; empty
    // cells pass.
    const int checked = std::min(Data.NumCheckedCols, f.count);
    for (int i = 1; i <= checked; ++i) {
        const QByteArrayView field = f.Field(i);
        if (!field.isEmpty() && !IsNumberText(field) && !IsDateText(field) &&
            !IsLoopIndexText(field))
            AddCorrupt();
    }
    return true;
}

bool ParseDataLine(const QString& line, bool* insertedColumn) {
    SplitFields f;
    QString text = line;
    // A NUL would read as a field boundary in `packed`, so it becomes U+FFFD first.
    text.replace(QChar(0), QChar(0xFFFD));
    // Column 0 holds the line number, so a line supplies at most NumCols - 1 fields.
    SplitDataLine(text.toUtf8(), Data.NumCols - 1, f);
    // Fields are cleared before the check, so columns the line lacks stay empty, also when the
    // import is refused.
    for (QString& field : Data.Fields) field.clear();
    const int read = f.count;
    if (!CheckDataLine(f))
        return false;
    if (insertedColumn)
        *insertedColumn = f.count > read;
    for (int i = 1; i <= f.count; ++i) Data.Fields[size_t(i)] = QString::fromUtf8(f.Field(i));
    return true;
}

void PutFieldsInRow(int row) {
    QStringList cells;
    // Row 5 gets "4" in column 0; row 0 gets nothing there.
    cells << (row > 0 ? QString::number(row - 1) : QString());
    for (int c = 1; c < Data.NumCols; ++c) cells << Data.Fields[size_t(c)];
    Data.grdResults.SetRowCells(row, cells);
}

QString QuoteCell(const QString& cell) {
    QString text = WithoutLineBreaks(cell);
    // Example: `1,5` becomes `"1,5"`, while `abc` is left bare.
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    return QuoteAlways(text);
}

void grd2arr(int row, const QString& delimiter) {
    // Only comma-separated output is quoted; for a tab or ", " only line breaks are replaced.
    const bool quote = delimiter == QStringLiteral(",");
    for (int c = 1; c < Data.NumCols; ++c) {
        const QString cell = Data.grdResults.TextMatrix(row, c);
        Data.Fields[size_t(c)] = quote ? FileCell(cell, c) : WithoutLineBreaks(cell);
    }
}

QString FieldsToLine(const QString& delimiter) {
    QString line;
    for (int c = 1; c < Data.NumCols; ++c) {
        // Empty fields still get their delimiter, so each value keeps its column position.
        if (c > 1)
            line += delimiter;
        line += Data.Fields[size_t(c)];
    }
    return line;
}

QString RowToLine(int row, const QString& delimiter) {
    grd2arr(row, delimiter);
    return FieldsToLine(delimiter);
}

void AppendFileLine(int row, QByteArray& out) {
    // Rows 0 and 1 are always written in full; a later row with no text past column 0 becomes a
    // bare CR LF.
    if (row >= 2 && Data.grdResults.RowIsBlank(row)) {
        out.append("\r\n");
        return;
    }
    const int last = Data.NumCols - 1;
    int next = 1;  // the next field to write
    ForEachStoredCell(Data.grdResults.StoredRow(row), [&](int col, QByteArrayView cell) {
        // Stored cells come in column order, so `col < next` drops only column 0, the line number;
        // columns past `last` are dropped too.
        if (col < next || col > last)
            return;
        if (col > 1)
            out.append(',');
        // Plain ASCII goes out byte for byte. Other cells are turned back into text, quoted as
        // FileCell decides, and encoded.
        if (PlainAscii(cell) && !(col == 1 && StartsLikeComment(cell)))
            out.append(cell);
        else
            AppendEncoded(FileCell(QString::fromUtf8(cell), col), Data.Encoding, out);
        next = col + 1;
    });
    // Trailing empty cells are not stored, so the missing columns are filled with commas. Example:
    // with `last` 4 and stored cells up to column 2, the line is `a,b,,`.
    for (; next <= last; ++next)
        if (next > 1)
            out.append(',');
    out.append("\r\n");
}

void AppendCharactersNotHeld(int row, QString& missing) {
    // Rows that AppendFileLine writes as empty lines are skipped the same way.
    if (row >= 2 && Data.grdResults.RowIsBlank(row))
        return;
    const int last = Data.NumCols - 1;
    ForEachStoredCell(Data.grdResults.StoredRow(row), [&](int col, QByteArrayView cell) {
        const bool ascii = std::none_of(cell.begin(), cell.end(), [](char c) { return c & 0x80; });
        // Column 0 and columns past `last` are not written to the file, and pure ASCII cells need
        // no check.
        if (col < 1 || col > last || ascii)
            return;
        const QString found = CharactersNotHeld(QString::fromUtf8(cell), Data.Encoding);
        // The accumulated text is run through CharactersNotHeld again with the new finds, which
        // keeps each character once.
        if (!found.isEmpty())
            missing = CharactersNotHeld(missing + found, Data.Encoding);
    });
}
