#pragma once
// The automatic-mode set-up window: the control script (edited, checked,
// read and saved), the loop counters of the next break, the loader options,
// the e-mail notification settings and manual loader buttons. Closing it
// with Run leaves AutoMode.AutoModeRunning set for the sequence; Exit
// clears it.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class UpDown;
enum class AutoEntry;

class frmAuto : public QDialog {
    Q_OBJECT
public:
    explicit frmAuto(QWidget* parent = nullptr);
    ~frmAuto() override;

    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdCheck_Click();
    void cmdStart_Click();
    void cmdCancel_Click();
    void cmdInsert_Click();
    void cmdSlacken_Click();
    void cmdDiscard_Click();
    // Checks the script line by line in the list; a failing line is
    // selected in the text box.
    bool CheckScriptShown(bool showMessages);
    // The script box's text with CR LF line breaks.
    QString ScriptText() const;

    QGroupBox* frmScript = nullptr;
    QStackedWidget* scriptStack = nullptr;  // txtScript and lstScript, one over the other
    QPlainTextEdit* txtScript = nullptr;
    QListWidget* lstScript = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCheck = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdCancel = nullptr;
    QGroupBox* frmOption = nullptr;
    QLineEdit* txtAutoLoopCount = nullptr;
    QLineEdit* txtAutoIndex = nullptr;
    QLineEdit* txtInsertLength = nullptr;
    QCheckBox* chkWideLoader = nullptr;
    QCheckBox* chkExtraWideLoader = nullptr;
    QCheckBox* chkLoaderAttached = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkEmailSend = nullptr;
    QLineEdit* txtEmailSendEvery = nullptr;
    QPushButton* cmdEmailSetup = nullptr;
    UpDown* UpDown1 = nullptr;
    UpDown* UpDown2 = nullptr;
    UpDown* UpDown3 = nullptr;
    QGroupBox* frmTest = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdSlacken = nullptr;
    QPushButton* cmdDiscard = nullptr;

public Q_SLOTS:
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildScriptFrame();
    void BuildOptionFrame();
    void BuildEmailFrame();
    void BuildManualFrame();
    QLineEdit* AddParameterBox(QWidget* frame, const QString& name, const QString& key,
                               const QString& label, const QString& toolTip, int row);
    void Activate();
    void LoadAutoControls();
    void ShowScript();
    void TakeScriptText();
    bool ValidateEntries();
    void FocusEntry(AutoEntry entry);
    void SelectScriptLine(int index);
    void ManualLoaderAction(void (*operation)());
    void LayoutForProgramType();
};
