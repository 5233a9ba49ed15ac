/*
 * Reads a datasheet's bytes into rows. TakeSnapshot reads a file once, hashing the bytes and
 * noting its last data line. ParseStrengthData splits bytes into lines and takes the first line
 * that is neither blank nor a ';' comment as the header. From its titles it finds the columns and
 * the layout, then reads each later line into a StrengthRow. ReadRow fills the numbers, the set
 * rate and the texts, appending each problem to the row's why. A row with problems is still kept;
 * the analysis decides whether it can be used. One SharedTexts per parse lets repeated cell texts
 * share one QString.
 */
#include "analysis/StrengthData.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <charconv>
#include <cmath>

#include "data/DataLine.h"
#include "params/TextCodec.h"

namespace Analysis {

namespace {

// The column titles the analysis reads (UTF-8, as a header line reads once
// decoded).
constexpr const char* kTitleNumber = "N";
constexpr const char* kTitleStress = "s (MPa)";
constexpr const char* kTitleStrain = "e (%)";
constexpr const char* kTitleSpeed = "v (µm/s)";
constexpr const char* kTitleNominal = "s. nom";
constexpr const char* kTitleStressRate = "s. (MPa/s)";
constexpr const char* kTitleNominalRate = "nom rate";
constexpr const char* kTitleDate = "date";
constexpr const char* kTitleTime = "time";
constexpr const char* kTitleComments = "comments";

// Where each column the analysis reads stands in a line (field numbers from 1; 0: absent).
struct StrengthColumns {
    // count is the header's field count, used to split every data line. parameters is always the
    // last field.
    int number = 0, stress = 0, strain = 0, speed = 0, effectiveRate = 0, nominalRate = 0;
    int date = 0, time = 0, comment = 0, parameters = 0;
    int count = 0;
};

// The lines of the bytes, each without its line break.
class ByteLines {
public:
    explicit ByteLines(QByteArrayView bytes) : bytes_(bytes) {}
    // Returns false after the last line. A final line without a line feed is still returned, while
    // a trailing line feed adds no empty line. For "a\r\nb\n" the lines are "a" and "b".
    bool Next(QByteArrayView& line) {
        if (pos_ >= bytes_.size())
            return false;
        qsizetype end = bytes_.indexOf('\n', pos_);
        if (end < 0)
            end = bytes_.size();
        line = bytes_.sliced(pos_, end - pos_);
        if (line.endsWith('\r'))
            line.chop(1);
        pos_ = end + 1;
        ++number_;
        return true;
    }
    // Every line returned is counted, blank and comment lines included, so this is the physical
    // line number from 1.
    int Number() const { return number_; }

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    int number_ = 0;
};

bool IsSkipped(QByteArrayView line) {
    return line.isEmpty() || line.startsWith(';');
}

// from_chars does not accept a leading plus sign, so it is stripped first. The whole text must be
// consumed and the value finite, so "12 MPa", "inf" and an out-of-range "1e999" all give nothing.
std::optional<double> NumberOf(QByteArrayView text) {
    if (text.startsWith('+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Titles match exactly. For "N" and "v (µm/s)" the first such column wins; for the others a later
// duplicate replaces an earlier one. "s. nom" takes the effective-rate column over "s. (MPa/s)" in
// either order.
std::optional<FileLayout> LayoutOf(const SplitFields& header, StrengthColumns& c) {
    c.count = header.count;
    for (int i = 1; i <= header.count; ++i) {
        const QByteArrayView title = header.Field(i);
        auto is = [&](const char* name) { return title == QByteArrayView(name); };
        if (is(kTitleNumber) && c.number == 0)
            c.number = i;
        else if (is(kTitleStress))
            c.stress = i;
        else if (is(kTitleStrain))
            c.strain = i;
        else if (is(kTitleSpeed) && c.speed == 0)
            c.speed = i;
        else if (is(kTitleNominal))
            c.effectiveRate = i;
        else if (is(kTitleStressRate) && c.effectiveRate == 0)
            c.effectiveRate = i;
        else if (is(kTitleNominalRate))
            c.nominalRate = i;
        else if (is(kTitleDate))
            c.date = i;
        else if (is(kTitleTime))
            c.time = i;
        else if (is(kTitleComments))
            c.comment = i;
    }
    // The parameters are read from the last column whatever its title, and that column's leading
    // text tells the layout. Tension is tested first, so it needs no speed column.
    c.parameters = header.count;
    const QByteArrayView last = header.Field(header.count);
    if (c.number == 0 || c.stress == 0 || c.strain == 0 || c.comment == 0)
        return std::nullopt;
    if (c.nominalRate != 0 && last.startsWith("df GL"))
        return FileLayout::Tension;
    if (c.speed == 0 || !last.startsWith("df dc"))
        return std::nullopt;
    // The rescan is needed because effectiveRate may point at "s. (MPa/s)". A header with "v
    // (µm/s)", "s. (MPa/s)" and "df dc…" but no "s. nom" gives ProofBend with no effective rate.
    bool nominal = false;
    for (int i = 1; i <= header.count; ++i) nominal = nominal || header.Field(i) == kTitleNominal;
    if (!nominal) {
        // The proof tester's stress rate is the rate at the break, not an
        // effective one: no cross-check from it.
        c.effectiveRate = 0;
        return FileLayout::ProofBend;
    }
    return FileLayout::Bend;
}

// Texts shared by the rows that repeat them (the set rates of a campaign,
// its comments and parameters), so a long file holds each once.
class SharedTexts {
public:
    // An empty text gives a null QString and is not cached. Once more than 4096 texts are held,
    // new texts are decoded on each call without being stored; the returned values are the same.
    QString Of(QByteArrayView utf8) {
        if (utf8.isEmpty())
            return {};
        const QByteArray key = utf8.toByteArray();
        auto it = texts_.constFind(key);
        if (it != texts_.constEnd())
            return *it;
        if (texts_.size() > 4096)
            return QString::fromUtf8(utf8);
        return *texts_.insert(key, QString::fromUtf8(utf8));
    }

private:
    QHash<QByteArray, QString> texts_;
};

// The n-th blank-separated item of a text (from 1).
QByteArrayView ItemOf(QByteArrayView text, int n) {
    // Runs of blanks count as one separator. An n past the last item, or below 1, gives an empty
    // view. ItemOf("125  250 x", 2) gives "250".
    qsizetype pos = 0;
    for (int i = 1;; ++i) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        qsizetype end = pos;
        while (end < text.size() && text[end] != ' ') ++end;
        if (pos == end)
            return {};
        if (i == n)
            return text.sliced(pos, end - pos);
        pos = end;
    }
}

// Problems are joined in order, as in "s (MPa) is not a number; e (%) is not a number".
void AddWhy(StrengthRow& row, const QString& why) {
    if (!row.why.isEmpty())
        row.why += QStringLiteral("; ");
    row.why += why;
}

std::optional<double> NumberCell(const SplitFields& f, int column, const char* title,
                                 StrengthRow& row) {
    // An absent column gives nothing and adds no reason; an unreadable cell gives nothing and adds
    // one.
    if (column == 0)
        return std::nullopt;
    const auto value = NumberOf(f.Field(column));
    if (!value)
        AddWhy(row, QString::fromUtf8(title) + QStringLiteral(" is not a number"));
    return value;
}

// A bend row's set rate: the speed of a constant-speed test, which the
// parameters' seventh item repeats. That item holds the start gap of any
// other test, and the speed at the break of a static test is 0; a test at a
// controlled stress or strain rate does not record the rate it asked for.
void ReadBendRate(const SplitFields& f, const StrengthColumns& c, StrengthRow& row,
                  SharedTexts& texts) {
    // An unreadable speed leaves setRateText empty, which keeps the row out of set-rate groups
    // with this reason.
    const auto speed = NumberOf(f.Field(c.speed));
    if (!speed) {
        AddWhy(row, QString::fromUtf8(kTitleSpeed) + QStringLiteral(" is not a number"));
        return;
    }
    if (*speed == 0) {
        row.setRateText = QStringLiteral("static");
        return;
    }
    // The item is counted from 1 here, so 7 is the "go/v" item of the bend parameters.
    const QByteArrayView item = ItemOf(f.Field(c.parameters), 7);
    const auto set = NumberOf(item);
    // The speed at the break is the set speed written to one decimal.
    if (set && *set > 0 && std::fabs(*set - *speed) <= std::max(0.051, 1e-3 * *set)) {
        row.setRate = *set;
        row.rateKind = RateKind::BendSpeed;
        QByteArray text = item.toByteArray() + " µm/s";
        row.setRateText = texts.Of(text);
        return;
    }
    // Without a setRate, this row's group sorts after the rate groups and the row reads no
    // effective rate.
    row.setRateText = QStringLiteral("rate not recorded");
}

// A tension row's set rate from its "nom rate" cell: a number and its unit;
// a static test names its preload there instead ("2 N", "50 MPa", "1 %").
void ReadTensionRate(const SplitFields& f, const StrengthColumns& c, StrengthRow& row,
                     SharedTexts& texts) {
    const QByteArrayView cell = f.Field(c.nominalRate);
    if (cell.isEmpty()) {
        row.setRateText = QStringLiteral("static");
        return;
    }
    // The cell is split at its first blank. With no blank the unit is empty and matches none, so
    // the cell is not a rate. "50 MPa/s" gives 50 as a StressRate.
    const qsizetype blank = cell.indexOf(' ');
    const QByteArrayView number = blank < 0 ? cell : cell.first(blank);
    const QByteArrayView unit = blank < 0 ? QByteArrayView() : cell.sliced(blank).trimmed();
    struct Unit {
        const char* text;
        RateKind kind;
    };
    static const std::array<Unit, 6> units = {{{"µm/s", RateKind::TensionSpeed},
                                               {"MPa/s", RateKind::StressRate},
                                               {"%/min", RateKind::StrainRate},
                                               {"N", RateKind::None},
                                               {"MPa", RateKind::None},
                                               {"%", RateKind::None}}};
    const auto value = NumberOf(number);
    for (const Unit& u : units) {
        if (unit != QByteArrayView(u.text))
            continue;
        if (!value)
            break;
        // A preload unit makes the row static whatever its value, provided the number reads.
        if (u.kind == RateKind::None) {
            row.setRateText = QStringLiteral("static");
            return;
        }
        // A zero or negative rate, an unreadable number or an unknown unit all reach the reason
        // below with setRateText left empty.
        if (*value <= 0)
            break;
        row.setRate = *value;
        row.rateKind = u.kind;
        // The group text is the whole cell as written.
        row.setRateText = texts.Of(cell);
        return;
    }
    AddWhy(row, QString::fromUtf8(kTitleNominalRate) + QStringLiteral(" is not a rate"));
}

StrengthRow ReadRow(const SplitFields& f, const StrengthColumns& c, FileLayout layout,
                    SharedTexts& texts) {
    StrengthRow row;
    const auto number = NumberOf(f.Field(c.number));
    // N must be whole and below 1e9 in size for the int conversion to hold; otherwise line stays
    // 0.
    if (number && *number == std::floor(*number) && std::fabs(*number) < 1e9)
        row.line = int(*number);
    else
        AddWhy(row, QStringLiteral("N is not a row number"));
    row.stress = NumberCell(f, c.stress, kTitleStress, row);
    row.strain = NumberCell(f, c.strain, kTitleStrain, row);
    if (layout == FileLayout::Tension)
        ReadTensionRate(f, c, row, texts);
    else
        ReadBendRate(f, c, row, texts);
    // Only rows with a set rate read the effective rate, so static and unrecorded rows get none
    // even when the cell is filled. The title only names the column in the reason.
    if (c.effectiveRate != 0 && row.setRate)
        row.effectiveRate = NumberCell(
            f, c.effectiveRate, layout == FileLayout::Tension ? kTitleStressRate : kTitleNominal,
            row);
    row.comment = texts.Of(f.Field(c.comment));
    if (c.date)
        row.date = texts.Of(f.Field(c.date));
    // Times are decoded per row without the shared cache.
    if (c.time)
        row.time = QString::fromUtf8(f.Field(c.time));
    row.parameters = texts.Of(f.Field(c.parameters));
    return row;
}

}  // namespace

std::optional<FileSnapshot> TakeSnapshot(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "The data file \"" + path + "\" can not be read: " + file.errorString();
        return std::nullopt;
    }
    FileSnapshot s;
    s.path = QFileInfo(path).absoluteFilePath();
    s.modified = QFileInfo(file).lastModified();
    // One read: the hash, the size and the rows all describe these bytes,
    // whatever a running test appends meanwhile.
    s.bytes = file.readAll();
    // A failed readAll is reported like a failed open, with no snapshot.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = "The data file \"" + path + "\" can not be read: " + file.errorString();
        return std::nullopt;
    }
    s.size = s.bytes.size();
    s.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(s.bytes, QCryptographicHash::Sha256).toHex());
    ByteLines lines(s.bytes);
    // last ends as the last data line. With only a header it stays empty, so lastRow is empty.
    // Lines are tested here before UTF-8 conversion.
    QByteArrayView line, last;
    bool header = true;
    while (lines.Next(line)) {
        const QByteArrayView trimmed = line.trimmed();
        if (IsSkipped(trimmed))
            continue;
        if (header) {
            header = false;
            continue;
        }
        last = trimmed;
    }
    QByteArray scratch;
    s.lastRow = QString::fromUtf8(LineAsUtf8(last, scratch));
    return s;
}

std::optional<StrengthData> ParseStrengthData(const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<StrengthData> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ByteLines lines(bytes);
    QByteArrayView raw;
    QByteArray scratch;
    SplitFields fields;
    QByteArrayView line;
    while (lines.Next(raw)) {
        // line is reset after each skipped line, so if every line is skipped the check below sees
        // it empty.
        line = LineAsUtf8(raw, scratch).trimmed();
        if (!IsSkipped(line))
            break;
        line = {};
    }
    if (line.isEmpty())
        return fail(QStringLiteral("The file is empty: it has no header and no rows."));
    // The header is split to the widest count; data lines are later split to the header's count.
    SplitDataLine(line, SplitFields::MaxFields, fields);
    StrengthColumns columns;
    const auto layout = LayoutOf(fields, columns);
    if (!layout)
        return fail("The file is not a bend or tension datasheet; its header reads:\n" +
                    QString::fromUtf8(line));

    StrengthData data;
    data.layout = *layout;
    // This reserve is only a capacity estimate of one row per 100 bytes; more rows still fit.
    data.rows.reserve(size_t(bytes.size() / 100 + 1));
    SharedTexts texts;
    while (lines.Next(raw)) {
        line = LineAsUtf8(raw, scratch).trimmed();
        if (IsSkipped(line))
            continue;
        // The same fields object is reused for every line.
        SplitDataLine(line, columns.count, fields);
        StrengthRow row = ReadRow(fields, columns, *layout, texts);
        // Read after Next, this is the row's physical line.
        row.fileLine = lines.Number();
        data.rows.push_back(std::move(row));
    }
    // Every non-skipped line after the header becomes a row, including rows whose why is set.
    if (data.rows.empty())
        return fail(QStringLiteral("The file has a header but no data rows."));
    return data;
}

}  // namespace Analysis
