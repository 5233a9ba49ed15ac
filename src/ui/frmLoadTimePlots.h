#pragma once
// The load-time plots of the last tension run: three charts against time
// (load, and two of stress, strain, position and speed by the experiment
// type), the analysed part of the record as a series of its own. The
// record can be copied as text; closing saves the text and a picture of the
// window beside the data file when the options say so. A click on a chart
// opens it enlarged.

#include <QDialog>
#include <array>

class QChartView;
class QLabel;
class QPushButton;

// What a load-time chart shows against time.
enum class LoadTimeQuantity { Load, Stress, Strain, Position, Speed };

// The three charts' quantities for experiment type `exptType` (0 speed,
// 1 stress rate, 2 strain rate, 3 static).
std::array<LoadTimeQuantity, 3> LoadTimeQuantities(int exptType);
// "LOAD vs TIME", "STRESS vs TIME", ...
QString LoadTimeTitle(LoadTimeQuantity quantity);
// "load (N)", "stress (MPa)", ...
QString LoadTimeLabel(LoadTimeQuantity quantity);

class frmLoadTimePlots : public QDialog {
    Q_OBJECT
public:
    // The record as text, for the clipboard and the saved data file.
    using RecordText = QString (*)();

    explicit frmLoadTimePlots(RecordText recordText, QWidget* parent = nullptr);
    ~frmLoadTimePlots() override;

    // Fills the charts and captions from the analysed run (TensionResult)
    // and keeps its text for copying and saving.
    void ShowResult();
    // The identifier of the result shown.
    const QString& Identifier() const { return identifier_; }

    void cmdDots_Click();
    void cmdCopy_Click();
    // Saves what the options ask for, then closes.
    void cmdClose_Click();
    // The large plot window with a copy of chart `index`, modally.
    void Chart_Click(int index);

    std::array<QChartView*, 3> MSChart{};
    std::array<QLabel*, 3> lblCaption{};
    QPushButton* cmdDots = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* picTemp = nullptr;  // holds the picture being saved; never shown

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillChart(int index, LoadTimeQuantity quantity);
    // Markers on the points when PlotsShowDots is set, lines only otherwise.
    void ApplyDots();
    // The resize rules, in twips of the window's outer size.
    void ArrangeControls();
    void SaveData(const QString& base);
    void SavePicture(const QString& base);

    RecordText recordText_;
    QString identifier_;
    // The record as text, taken when the result is shown: a new run may
    // replace the result before this window's files are saved.
    QString shownText_;
    // What the charts were last drawn with.
    QString drawnRecord_;
    bool drawnDots_ = false;
    bool arranging_ = false;
};
