/*
 * Writes the strength report as a PDF in two passes. First, the Add functions append ReportBlocks
 * to a ReportLayout; each block knows its height in device pixels and holds a closure that draws
 * it, but nothing is drawn yet. Then Pages splits the blocks into pages, starting a new page
 * whenever a block would overflow and repeating a table header above rows that open a page, and
 * DrawPages paints each page and its page number. The output goes through QSaveFile and is
 * committed only after the painter finishes, so a failure returns before anything replaces the
 * file at the path.
 */
#include "analysis/StrengthReport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <functional>
#include <memory>

#include "analysis/ReportPlots.h"
#include "analysis/ResultTable.h"

namespace Analysis {

namespace {

// A piece of the report that goes onto a page whole: its height and how it
// draws itself at the top of a rectangle of the page's width.
struct ReportBlock {
    // The height is in device pixels, as are all positions, with point_ pixels per typographic
    // point.
    double height = 0;
    std::function<void(QPainter&, const QRectF&)> draw;
    // The header is shared, so one header block can serve as the repeat header of many rows; Pages
    // skips a block that names itself here.
    std::shared_ptr<ReportBlock> repeatHeader;  // drawn again above it on a new page
};

QFont ReportFont(double points, bool bold = false, bool mono = false) {
    // The mono flag picks a fixed-width family, and Text looks for "Mono" in the family name to
    // choose its wrap mode.
    QFont font(mono ? "DejaVu Sans Mono" : "DejaVu Sans");
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

class ReportLayout {
public:
    explicit ReportLayout(QPdfWriter& writer)
        : writer_(writer),
          width_(writer.pageLayout().paintRectPixels(writer.resolution()).width()),
          point_(writer.resolution() / 72.0) {}

    double Point() const { return point_; }
    double Width() const { return width_; }
    QFontMetricsF Metrics(const QFont& font) const { return QFontMetricsF(font, &writer_); }

    // Wrapped text in one font.
    // Words wrap at spaces; a fixed-width text (a hash, a row, a path) anywhere.
    void Text(const QString& text, const QFont& font, double spaceAfter = 2) {
        const QFontMetricsF metrics(font, &writer_);
        // The family name is checked as well, because fixedPitch() does not reliably report a
        // fixed-width family picked by name.
        const bool anywhere = font.fixedPitch() || font.family().contains("Mono");
        const int flags = (anywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap) | Qt::AlignLeft |
                          Qt::AlignTop;
        // The text is measured against a practically unbounded height, so the rectangle returned
        // is the full wrapped height; the block is that height plus spaceAfter points.
        const QRectF bound = metrics.boundingRect(QRectF(0, 0, width_, 1e6), flags, text);
        // The font, flags and text are captured by value, because drawing happens long after Text
        // returns.
        Add(bound.height() + spaceAfter * point_, [=](QPainter& p, const QRectF& r) {
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(r, flags, text);
        });
    }
    void Heading(const QString& text) { Text(text, ReportFont(12, true), 4); }
    void Gap(double points) { Add(points * point_, [](QPainter&, const QRectF&) {}); }
    void Add(double height, std::function<void(QPainter&, const QRectF&)> draw) {
        auto block = std::make_shared<ReportBlock>();
        block->height = height;
        block->draw = std::move(draw);
        blocks_.push_back(std::move(block));
    }
    // The caller keeps the pointer, so it can set repeatHeader on the block or add the same header
    // again.
    void AddShared(std::shared_ptr<ReportBlock> block) { blocks_.push_back(std::move(block)); }

    // Blocks onto pages: a block that does not fit starts a new page.
    std::vector<std::vector<std::shared_ptr<ReportBlock>>> Pages(double pageHeight) const {
        // The result starts with one empty page, so the PDF has a page even when there are no
        // blocks.
        std::vector<std::vector<std::shared_ptr<ReportBlock>>> pages(1);
        double used = 0;
        for (const auto& block : blocks_) {
            // The used > 0 test places a block taller than a page alone on its page instead of
            // starting empty pages without end; for example, with a page of 1000 and 900 used, a
            // block of 200 moves to a new page.
            const bool full = used > 0 && used + block->height > pageHeight;
            if (full) {
                pages.emplace_back();
                used = 0;
                // A header is repeated only when one of its rows opens a page; the header's height
                // counts toward that page.
                if (block->repeatHeader && block->repeatHeader != block) {
                    pages.back().push_back(block->repeatHeader);
                    used += block->repeatHeader->height;
                }
            }
            pages.back().push_back(block);
            used += block->height;
        }
        return pages;
    }

private:
    QPdfWriter& writer_;
    double width_;
    double point_;
    std::vector<std::shared_ptr<ReportBlock>> blocks_;
};

QString ReportSize(qint64 bytes) {
    return QString("%1 bytes").arg(bytes);
}

void AddSource(ReportLayout& layout, const ReportSource& source) {
    layout.Text("Strength analysis report", ReportFont(18, true), 6);
    layout.Text(source.programName + " version " + source.programVersion, ReportFont(10));
    layout.Text("Report made " + QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"),
                ReportFont(10), 10);
    layout.Heading("Data file");
    const QFont body = ReportFont(9);
    // Without a snapshot, the source section says the rows came from the datasheet, and the path,
    // size and hash are skipped.
    if (!source.snapshot) {
        layout.Text("The rows of the datasheet (not read from a file).", body, 8);
        return;
    }
    const FileSnapshot& s = *source.snapshot;
    // Each label has no space after it, so its value sits directly below; the path, hash and last
    // row use the mono font and can wrap at any character.
    layout.Text("Path:", body, 0);
    layout.Text(s.path, ReportFont(8.5, false, true));
    layout.Text("Size: " + ReportSize(s.size) + ", last modified " +
                    s.modified.toString("yyyy-MM-dd HH:mm:ss"),
                body);
    layout.Text("SHA-256 of the bytes analysed:", body, 0);
    layout.Text(s.sha256, ReportFont(8.5, false, true));
    layout.Text("Last row:", body, 0);
    layout.Text(s.lastRow, ReportFont(8, false, true), 8);
}

QString GroupingText(Grouping grouping) {
    switch (grouping) {
    case Grouping::SetRate: return "by the test's set rate";
    case Grouping::Comment: return "by comment";
    case Grouping::None: return "none (all rows in one group)";
    }
    return QString();
}

void AddConditions(ReportLayout& layout, const ReportSource& source) {
    // The analysis is never null here, because WriteStrengthReport returns before this when it is
    // missing.
    const StrengthAnalysis& a = *source.analysis;
    const QFont body = ReportFont(9);
    layout.Heading("Analysis and test conditions");
    // The two-string arg fills %1 and %2, and the next arg fills %3 with the confidence as a
    // percentage to 4 significant digits; for example, 0.95 gives "95".
    layout.Text(QString("Quantity: %1. Grouping: %2. Confidence: %3 %.")
                    .arg(a.options.quantity == Quantity::Strain ? "failure strain (%)"
                                                                : "failure stress (MPa)",
                         GroupingText(a.options.grouping))
                    .arg(a.options.confidence * 100, 0, 'g', 4),
                body);
    // Data is optional, so the row count appears only when it is given.
    if (source.data)
        layout.Text(QString("Rows in the file: %1.").arg(source.data->rows.size()), body);
    layout.Text("Conditions: " + (a.conditions.isEmpty() ? QString("not given in the rows")
                                                         : a.conditions),
                body);
    layout.Text("Shape m unbiased for small samples: " + UnbiasingMethod() +
                    " (shown beside the maximum-likelihood m, not in its place).",
                body, 8);
}

// The table's columns in slices that fit the page's width, each slice
// starting with the group's name.
std::vector<std::vector<int>> ColumnSlices(const std::vector<double>& widths, double pageWidth) {
    // widths must not be empty; column 0, the group name, opens every slice.
    std::vector<std::vector<int>> slices;
    std::vector<int> current{0};
    double used = widths[0];
    for (int c = 1; c < static_cast<int>(widths.size()); ++c) {
        // A slice is closed only when it holds more than the name column, so an over-wide column
        // still gets a slice with the name. For example, widths 50, 40, 40, 40 on a page of 120
        // give the slices {0,1}, {0,2} and {0,3}.
        if (used + widths[c] > pageWidth && current.size() > 1) {
            slices.push_back(current);
            current = {0};
            used = widths[0];
        }
        current.push_back(c);
        used += widths[c];
    }
    slices.push_back(current);
    return slices;
}

std::shared_ptr<ReportBlock> TableRow(const QStringList& cells, const std::vector<int>& slice,
                                      const std::vector<double>& widths, bool header,
                                      double point) {
    const QFont font = ReportFont(7.5, header);
    // A header row is twice as tall as a data row, so a title wrapped onto two lines fits.
    const double height = (header ? 24 : 12) * point;
    auto block = std::make_shared<ReportBlock>();
    block->height = height;
    block->draw = [=](QPainter& p, const QRectF& r) {
        p.setFont(font);
        double x = r.left();
        for (int c : slice) {
            const QRectF cell(x, r.top(), widths[c], height);
            p.setPen(Qt::black);
            // The name is left-aligned and the figures are right-aligned, so digits line up within
            // a column.
            const int align = c == 0 ? Qt::AlignLeft : Qt::AlignRight;
            p.drawText(cell.adjusted(2 * point, 0, -2 * point, 0),
                       align | Qt::AlignVCenter | (header ? Qt::TextWordWrap : 0), cells[c]);
            x += widths[c];
        }
        // A black rule marks the header and a light grey rule marks each row; the rule ends at the
        // slice's right edge, not the page's.
        p.setPen(QPen(header ? Qt::black : QColor(200, 200, 200), 0.5 * point));
        p.drawLine(QPointF(r.left(), r.top() + height), QPointF(x, r.top() + height));
    };
    return block;
}

void AddTable(ReportLayout& layout, const StrengthAnalysis& a) {
    layout.Heading("Results per group");
    const QStringList columns = ResultColumns(a);
    const std::vector<QStringList> rows = ResultRows(a);
    const double point = layout.Point();
    const QFontMetricsF bold = layout.Metrics(ReportFont(7.5, true));
    const QFontMetricsF plain = layout.Metrics(ReportFont(7.5));
    std::vector<double> widths;
    for (int c = 0; c < columns.size(); ++c) {
        // A title of two words may wrap onto a second line.
        double w = 0;
        for (const QString& word : columns[c].split(' '))
            w = std::max(w, bold.horizontalAdvance(word));
        // The column is at least 55 % of the whole title's width, so a wrapped title's two halves
        // still fit. For example, a title 100 wide whose longest word is 60 wide gives max(60, 55)
        // = 60.
        w = std::max(w, bold.horizontalAdvance(columns[c]) * 0.55);
        // Each row must have a cell for every column, because row[c] is read for each c.
        for (const QStringList& row : rows) w = std::max(w, plain.horizontalAdvance(row[c]));
        // 6 points of padding, of which the cell text is inset by 2 on each side.
        widths.push_back(w + 6 * point);
    }
    for (const std::vector<int>& slice : ColumnSlices(widths, layout.Width())) {
        // Each slice has one header block, which its rows name as their repeat header, so a page
        // break inside a slice repeats that slice's titles.
        auto header = TableRow(columns, slice, widths, true, point);
        layout.AddShared(header);
        for (const QStringList& row : rows) {
            auto block = TableRow(row, slice, widths, false, point);
            block->repeatHeader = header;
            layout.AddShared(block);
        }
        layout.Gap(8);
    }
    const QStringList notes = ResultNotes(a);
    if (!notes.isEmpty()) {
        layout.Text("Figures that could not be computed:", ReportFont(9, true), 1);
        for (const QString& note : notes)
            layout.Text(QString::fromUtf8("• ") + note, ReportFont(8.5), 1);
        layout.Gap(6);
    }
}

void AddPlot(ReportLayout& layout, const QString& title, double heightPoints,
             std::function<void(QPainter&, const QRectF&)> draw) {
    const double point = layout.Point();
    // A title box of 18 points and a gap of 2, plus 2 more, are added to the plot height; the plot
    // and its title stay together on one page.
    layout.Add((heightPoints + 22) * point, [=](QPainter& p, const QRectF& r) {
        p.setFont(ReportFont(12, true));
        p.setPen(Qt::black);
        p.drawText(QRectF(r.left(), r.top(), r.width(), 18 * point), Qt::AlignLeft, title);
        draw(p, QRectF(r.left(), r.top() + 20 * point, r.width(), heightPoints * point));
    });
}

void AddFatigueAndExclusions(ReportLayout& layout, const StrengthAnalysis& a) {
    layout.Heading("Dynamic fatigue parameter n_d");
    for (const QString& line : FatigueLines(a)) layout.Text(line, ReportFont(9), 2);
    layout.Gap(8);
    layout.Heading("Rows left out");
    // With no excluded rows, this line is the whole list, because the loop below then adds
    // nothing.
    if (a.excluded.empty())
        layout.Text("None: every row took part.", ReportFont(9));
    for (const ExcludedRow& row : a.excluded)
        layout.Text(QString("Row %1: %2").arg(row.line).arg(row.reason), ReportFont(9), 1);
}

void DrawPages(QPainter& painter, QPdfWriter& writer, const ReportLayout& layout,
               double pageHeight) {
    // All pages are laid out before drawing starts, because each footer needs the total page
    // count.
    const auto pages = layout.Pages(pageHeight);
    const double point = layout.Point();
    for (size_t i = 0; i < pages.size(); ++i) {
        // The first page exists once the painter has begun, so a new page is started only between
        // pages.
        if (i > 0) writer.newPage();
        double y = 0;
        for (const auto& block : pages[i]) {
            block->draw(painter, QRectF(0, y, layout.Width(), block->height));
            y += block->height;
        }
        painter.setFont(ReportFont(8));
        painter.setPen(Qt::black);
        // The page number is drawn 6 points below the text area, inside the 14-point strip kept
        // free for it.
        painter.drawText(QRectF(0, pageHeight + 6 * point, layout.Width(), 12 * point),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString("Page %1 of %2").arg(i + 1).arg(pages.size()));
    }
}

}  // namespace

bool WriteStrengthReport(const QString& path, const ReportSource& source, QString* error) {
    auto fail = [&](const QString& why) {
        // error may be null; the message is then dropped, but false is still returned.
        if (error) *error = "The report " + path + " could not be written: " + why;
        return false;
    };
    if (!source.analysis)
        return fail("there is no analysis");
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, so nothing appears at the path until commit.
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        // The writer lives only in this block, so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The margins must be set before the layout reads the printable rectangle.
        writer.setPageMargins(QMarginsF(18, 16, 18, 18), QPageLayout::Millimeter);
        writer.setTitle("Strength analysis report");
        writer.setCreator(source.programName + " " + source.programVersion);
        // The order of the Add calls is the order on the page.
        ReportLayout layout(writer);
        AddSource(layout, source);
        AddConditions(layout, source);
        AddTable(layout, *source.analysis);
        // The plot closures hold source by reference; they run in DrawPages, while source is still
        // alive.
        AddPlot(layout, "Weibull probability plot", 330, [&source](QPainter& p, const QRectF& r) {
            DrawWeibullPlot(p, r, *source.analysis);
        });
        AddPlot(layout, "Dynamic fatigue", 250, [&source](QPainter& p, const QRectF& r) {
            DrawFatiguePlot(p, r, *source.analysis);
        });
        AddFatigueAndExclusions(layout, *source.analysis);

        // The page number sits below the text area, inside the bottom margin.
        const double pageHeight =
            writer.pageLayout().paintRectPixels(writer.resolution()).height() -
            14 * layout.Point();
        // The painter starts only after every block is measured; measuring already used the writer
        // as the font metrics device.
        QPainter painter;
        if (!painter.begin(&writer))
            return fail("the PDF could not be started");
        DrawPages(painter, writer, layout, pageHeight);
        if (!painter.end())
            return fail("the PDF could not be finished");
    }
    // The rename over the path happens here, and only after the whole PDF has been written.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

}  // namespace Analysis
