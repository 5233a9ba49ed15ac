/*
 * Three load/time charts of the latest tension result, with captions and buttons to show or hide
 * markers, copy the data and close. ShowResult reads TensionResult, picks three quantities for the
 * experiment type and fills each chart's series table, split into the analysed span and the rest.
 * ApplyDots then sets the looks and draws, but skips the work when the same record is already
 * drawn with the same marker setting. ArrangeControls places everything by hand in twips on each
 * resize. The Close button saves the data text and a screen picture when the parameters ask for
 * them, and the destructor saves the window position.
 */
#include "ui/frmLoadTimePlots.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "params/Parameters.h"
#include "seams/Services.h"
#include "tension/TensionAnalysis.h"
#include "ui/Chart.h"
#include "tension/LoadTimeFiles.h"
#include "ui/ScreenCapture.h"
#include "ui/WindowPosition.h"
#include "ui/frmBigPlot.h"

namespace {

// The window's layout rules are in twips, 15 to the pixel.
constexpr int kPlotsTwipsPerPixel = 15;
// Minimum outer size: 14040 / 15 = 936 pixels wide and 6315 / 15 = 421 pixels high.
constexpr int kPlotsMinWidthTwips = 14040;
constexpr int kPlotsMinHeightTwips = 6315;

int PlotsPixels(int twips) {
    // Integer division truncates: 1000 twips give 66 pixels.
    return twips / kPlotsTwipsPerPixel;
}

// `i` must be below the record's clamped sample count; a quantity outside the switch gives 0.
double QuantityAt(const AnalysedRecord& record, LoadTimeQuantity quantity, int i) {
    switch (quantity) {
        case LoadTimeQuantity::Load: return record.load[size_t(i)];
        case LoadTimeQuantity::Stress: return record.stress[size_t(i)];
        case LoadTimeQuantity::Strain: return record.strain[size_t(i)];
        case LoadTimeQuantity::Position: return record.position[size_t(i)];
        case LoadTimeQuantity::Speed: return record.speed[size_t(i)];
    }
    return 0;
}

}  // namespace

// Experiment types 1, 2 and 3 show load, then stress, strain or position, then speed; any other
// type shows load, stress and strain.
std::array<LoadTimeQuantity, 3> LoadTimeQuantities(int exptType) {
    using Q = LoadTimeQuantity;
    switch (exptType) {
        case 1: return {Q::Load, Q::Stress, Q::Speed};
        case 2: return {Q::Load, Q::Strain, Q::Speed};
        case 3: return {Q::Load, Q::Position, Q::Speed};
        default: return {Q::Load, Q::Stress, Q::Strain};
    }
}

QString LoadTimeTitle(LoadTimeQuantity quantity) {
    switch (quantity) {
        case LoadTimeQuantity::Load: return QStringLiteral("LOAD vs TIME");
        case LoadTimeQuantity::Stress: return QStringLiteral("STRESS vs TIME");
        case LoadTimeQuantity::Strain: return QStringLiteral("STRAIN vs TIME");
        case LoadTimeQuantity::Position: return QStringLiteral("POSITION vs TIME");
        case LoadTimeQuantity::Speed: return QStringLiteral("SPEED vs TIME");
    }
    return {};
}

QString LoadTimeLabel(LoadTimeQuantity quantity) {
    switch (quantity) {
        case LoadTimeQuantity::Load: return QStringLiteral("load (N)");
        case LoadTimeQuantity::Stress: return QStringLiteral("stress (MPa)");
        case LoadTimeQuantity::Strain: return QStringLiteral("strain (%)");
        case LoadTimeQuantity::Position: return QString("position (") + QChar(0xB5) + "m)";
        case LoadTimeQuantity::Speed: return QString("speed (") + QChar(0xB5) + "m/s)";
    }
    return {};
}

// `recordText` may be empty; ShowResult then keeps an empty text for copying and saving.
frmLoadTimePlots::frmLoadTimePlots(RecordText recordText, QWidget* parent)
    : QDialog(parent), recordText_(recordText) {
    setObjectName("frmLoadTimePlots");
    setWindowTitle("Load/time plots");
    for (int k = 0; k < 3; ++k) {
        MSChart[size_t(k)] = Chart::NewChartView(this, "MSChart" + QString::number(k));
        // A zero minimum lets ArrangeControls give the charts any computed size.
        MSChart[size_t(k)]->setMinimumSize(0, 0);
        // Two series per chart: the analysed span and the rest.
        Chart::SetUpSeries(MSChart[size_t(k)]->chart(), 2);
        MSChart[size_t(k)]->viewport()->installEventFilter(this);
        lblCaption[size_t(k)] = new QLabel(this);
        lblCaption[size_t(k)]->setObjectName("lblCaption" + QString::number(k));
        lblCaption[size_t(k)]->setAlignment(Qt::AlignCenter);
    }
    cmdDots = new QPushButton("&Dots", this);
    cmdDots->setObjectName("cmdDots");
    cmdDots->setToolTip("Show or hide the points on the plots");
    cmdCopy = new QPushButton("&Copy", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdCopy->setToolTip("Copy the load/time data to the clipboard");
    cmdClose = new QPushButton("C&lose", this);
    cmdClose->setObjectName("cmdClose");
    picTemp = new QLabel(this);
    picTemp->setObjectName("picTemp");
    picTemp->hide();
    connect(cmdDots, &QPushButton::clicked, this, &frmLoadTimePlots::cmdDots_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmLoadTimePlots::cmdCopy_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLoadTimePlots::cmdClose_Click);

    setMinimumSize(PlotsPixels(kPlotsMinWidthTwips), PlotsPixels(kPlotsMinHeightTwips));
    resize(1200, 560);
    // Controls are placed after the saved position is restored, so they fit the final size.
    RestoreWindowPosition(this);
    ArrangeControls();
}

frmLoadTimePlots::~frmLoadTimePlots() {
    SaveWindowPosition(this);
}

void frmLoadTimePlots::ShowResult() {
    identifier_ = TensionResult.identifier;
    // Clearing the drawn identifier makes ApplyDots redraw even when the result has the same
    // identifier, because the series were just refilled.
    drawnRecord_.clear();
    // The text is taken once per showing; Copy and the saved data file both use this copy.
    shownText_ = recordText_ ? recordText_() : QString();
    const std::array<LoadTimeQuantity, 3> quantities =
        LoadTimeQuantities(TensionResult.experimentType);
    for (int k = 0; k < 3; ++k) {
        lblCaption[size_t(k)]->setText(LoadTimeTitle(quantities[size_t(k)]));
        FillChart(k, quantities[size_t(k)]);
    }
    ApplyDots();
}

void frmLoadTimePlots::FillChart(int index, LoadTimeQuantity quantity) {
    QChart* chart = MSChart[size_t(index)]->chart();
    const AnalysedRecord& record = TensionResult.record;
    // The count is clamped to 0..kCaptureSamples, so no index runs past kCaptureSamples even when
    // the record's count is out of range.
    const int n = std::clamp(record.count, 0, kCaptureSamples);
    Chart::SetRows(chart, n);
    Chart::SeriesTable& table = *Chart::TableOf(chart);
    for (int i = 0; i < n; ++i) {
        const double t = record.time[size_t(i)];
        const double value = QuantityAt(record, quantity, i);
        // The analysed points (first to maximum) in series 1, all others in
        // series 2; each is a null in the other series.
        const bool analysed = i >= record.first && i <= record.maximum;
        // The third value is the null flag. With first = 10 and maximum = 200, points 10 to 200
        // are real in series 1 and null in series 2, and every other point is the reverse.
        table.points[0][size_t(i)] = {t, value, !analysed};
        table.points[1][size_t(i)] = {t, value, analysed};
    }
    Chart::SetAxisTitles(chart, "time (s)", LoadTimeLabel(quantity));
}

void frmLoadTimePlots::ApplyDots() {
    // Drawing a thousand markers per chart is what opening costs most; the
    // activation that follows the first showing finds them already drawn.
    if (drawnRecord_ == identifier_ && drawnDots_ == Param.PlotsShowDots)
        return;
    // Recorded before drawing, so the next activation finds them equal and returns.
    drawnRecord_ = identifier_;
    drawnDots_ = Param.PlotsShowDots;
    for (QChartView* view : MSChart) {
        Chart::SeriesTable* table = Chart::TableOf(view->chart());
        for (Chart::SeriesLook& look : table->looks) {
            look.lines = true;
            look.markers = Param.PlotsShowDots;
        }
        // Small points that let a thousand samples show the curve; the
        // analysed part in red, the rest in grey.
        table->looks[0].lineColour = QColor(200, 0, 0);
        table->looks[0].fill = QColor(255, 0, 0);
        table->looks[0].outline = QColor(140, 0, 0);
        table->looks[0].markerSize = 5;
        table->looks[1].lineColour = QColor(90, 90, 90);
        table->looks[1].fill = QColor(190, 190, 190);
        table->looks[1].outline = QColor(90, 90, 90);
        table->looks[1].markerSize = 4;
        Chart::DrawTable(view->chart());
    }
}

void frmLoadTimePlots::cmdDots_Click() {
    // The setting is kept in Param, so the next showing uses it too; ApplyDots sees the changed
    // flag and redraws.
    Param.PlotsShowDots = !Param.PlotsShowDots;
    ApplyDots();
}

void frmLoadTimePlots::cmdCopy_Click() {
    Dialogs* dialogs = Svc().dialogs;
    dialogs->SetClipboardText(QString());
    dialogs->SetClipboardText(shownText_);
    MsgBox("All data have been copied to the clipboard", Mb::Information, "DATA IN CLIPBOARD");
}

void frmLoadTimePlots::cmdClose_Click() {
    // Nothing is saved when no result has been shown (empty identifier) or when neither save
    // option is on. With no folder for the files, the person is told, and the window still closes.
    if ((Param.SaveLoadTimeData || Param.SaveLoadTimePlots) && !identifier_.isEmpty()) {
        const QString folder = LoadTimeFolder();
        if (folder.isEmpty()) {
            MsgBox("No data file is open, so the load/time files of " + identifier_ +
                       " have not been saved.",
                   Mb::Exclamation, "LOAD/TIME FILES NOT SAVED");
        } else {
            // Both files share one base name; the picture adds ".jpg".
            const QString base = LoadTimeFileBase(folder, identifier_);
            if (Param.SaveLoadTimeData)
                SaveData(base);
            if (Param.SaveLoadTimePlots)
                SavePicture(base);
        }
    }
    close();
}

void frmLoadTimePlots::SaveData(const QString& base) {
    SaveLoadTimeData(base, shownText_);
}

void frmLoadTimePlots::SavePicture(const QString& base) {
    const QString fileName = base + ".jpg";
    // The capture covers this window from 0,0 to its width and height; picTemp stays hidden and
    // only holds the image.
    const QImage picture = ScreenCapture::Capture(this, true, 0, 0, width(), height());
    picTemp->setPixmap(QPixmap::fromImage(picture));
    const ImageFileResult saved = PictureBoxToFile(picture, fileName);
    if (!saved.ok())
        MsgBox("The load/time plots could not be saved as\r\n" + fileName + "\r\n" + saved.text,
               Mb::Exclamation, "LOAD/TIME PLOTS NOT SAVED");
}

void frmLoadTimePlots::Chart_Click(int index) {
    frmBigPlot plot(MSChart[size_t(index)]->chart(), this);
    // The large plot is titled with the chart's caption, such as "LOAD vs TIME".
    plot.setWindowTitle(lblCaption[size_t(index)]->text());
    plot.exec();
}

void frmLoadTimePlots::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ArrangeControls();
}

void frmLoadTimePlots::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Each activation calls ApplyDots, which returns at once when nothing has changed since the
    // last drawing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ApplyDots();
}

bool frmLoadTimePlots::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int k = 0; k < 3; ++k)
            if (watched == MSChart[size_t(k)]->viewport()) {
                // Opened once this click is over, not inside its handler.
                QTimer::singleShot(0, this, [this, k] { Chart_Click(k); });
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLoadTimePlots::ArrangeControls() {
    // The resize below can raise a resize event that calls back here, and the flag stops that
    // nested call.
    if (arranging_)
        return;
    arranging_ = true;
    // The rules take the outer size; the controls sit in the client area.
    const QSize frameExtra = frameGeometry().size() - size();
    int width = frameGeometry().width() * kPlotsTwipsPerPixel;
    int height = frameGeometry().height() * kPlotsTwipsPerPixel;
    if (width < kPlotsMinWidthTwips || height < kPlotsMinHeightTwips) {
        width = std::max(width, kPlotsMinWidthTwips);
        height = std::max(height, kPlotsMinHeightTwips);
        // The window is grown to the minimum: the outer twips go back to pixels, and the frame is
        // taken off, since resize sets the inner size.
        resize(PlotsPixels(width) - frameExtra.width(), PlotsPixels(height) - frameExtra.height());
    }
    // Three charts with 120 twips between them: an outer width of 18000 gives (18000 − 360) / 3 =
    // 5880 twips (392 pixels) each, placed at 0, 6000 and 12000 twips.
    const int chartWidth = (width - 360) / 3;
    // Charts start 420 twips down, and 1860 twips of height are left for the captions above and
    // the buttons below; an outer height of 9000 gives 7140 twips, or 476 pixels.
    const int chartHeight = height - 1860;
    for (int k = 0; k < 3; ++k) {
        const int left = (chartWidth + 120) * k;
        MSChart[size_t(k)]->setGeometry(PlotsPixels(left), PlotsPixels(420),
                                        PlotsPixels(chartWidth), PlotsPixels(chartHeight));
        lblCaption[size_t(k)]->setGeometry(PlotsPixels(left), PlotsPixels(90),
                                           PlotsPixels(chartWidth), PlotsPixels(300));
    }
    // Buttons sit 915 twips above the outer bottom, each 1215 by 375 twips (81 by 25 pixels) and
    // 120 twips apart, the first 120 twips from the left.
    const int buttonTop = height - 915;
    const int buttonWidth = 1215;
    const int buttonHeight = 375;
    int buttonLeft = 120;
    for (QPushButton* button : {cmdDots, cmdCopy, cmdClose}) {
        button->setGeometry(PlotsPixels(buttonLeft), PlotsPixels(buttonTop),
                            PlotsPixels(buttonWidth), PlotsPixels(buttonHeight));
        buttonLeft += buttonWidth + 120;
    }
    arranging_ = false;
}
