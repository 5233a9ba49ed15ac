#pragma once
// The help window: the program family's manual (HTML beside the program) with
// a contents list that a search box narrows to the sections holding the words
// typed; Enter finds the next place in the text.

#include <QDialog>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QWidget;

struct HelpSection {
    QString anchor;  // the window's objectName for a window's section
    QString title;
    int level = 1;
    QString text;  // heading and body, for the search
};

class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);

    // Loads the manual; false when it cannot be read.
    bool LoadManual(const QString& path);
    // Shows the section of `anchor`, or the contents at the top when the
    // manual has no such section. Returns whether the section was found.
    bool ShowSection(const QString& anchor);
    bool HasSection(const QString& anchor) const;
    QString CurrentSection() const { return current_; }
    const std::vector<HelpSection>& Sections() const { return sections_; }
    QString ManualPath() const { return path_; }

    // Narrows the contents to the sections holding every word of `words`.
    void Search(const QString& words);
    // Selects the next place in the text holding `words`, from the cursor on.
    bool FindNext(const QString& words);

    QLineEdit* txtSearch;
    QListWidget* lstContents;
    QTextBrowser* txtManual;

private:
    void ReadSections();
    void FillContents();

    std::vector<HelpSection> sections_;
    QString current_;
    QString path_;
};

// The manual for the help file the program type names: the bend testers'
// for "BIVANE.CHM", the capstan testers' for the others; both in the folder
// "help" beside the help file's place.
QString HelpManualPath(const QString& helpFile);

// A window of a capstan tester that is explained in the tension tester's
// manual names that help file here; help opened from the window, or from a
// window it owns, reads it.
void BorrowHelpFile(QWidget* window, const QString& helpFile);
// The help file of help opened from `from`: the nearest one borrowed by it or
// a window owning it, else the program type's own.
QString HelpFileFor(const QWidget* from);

// Opens the manual at `anchor` (the contents when empty or unknown), in a
// help window of the window the person is working in, so that it can be
// used while that window is modal.
frmHelp* OpenHelp(QWidget* from, const QString& anchor);
