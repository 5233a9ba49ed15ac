/*
 * Shows an HTML manual in a text browser beside a contents list built from its level 1 to 3
 * headings. A search box hides each entry whose section lacks any typed word, and on Enter it
 * finds the next occurrence in the text. LoadManual loads the file, ReadSections splits the
 * document into sections, and FillContents lists those that have an anchor; ShowSection scrolls to
 * an anchor and marks its entry. OpenHelp reuses one help window per owning window and reloads
 * only for a different manual path. BorrowHelpFile lets a window name the help file for itself and
 * its child widgets.
 */
#include "ui/frmHelp.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "program/ProgramGlobals.h"

namespace {

constexpr int kAnchorRole = Qt::UserRole;

// The anchor named in a heading block, if any.
QString BlockAnchor(const QTextBlock& block) {
    // The first fragment that carries any anchor name decides. A heading without one returns an
    // empty string, so it gets no contents entry.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QStringList names = it.fragment().charFormat().anchorNames();
        if (!names.isEmpty())
            return names.first();
    }
    return QString();
}

bool HoldsAllWords(const QString& text, const QStringList& words) {
    // Every word must occur somewhere in the text, case-insensitively. An empty list holds, so
    // clearing the search box shows every entry again.
    for (const QString& word : words)
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

}  // namespace

QString HelpManualPath(const QString& helpFile) {
    const QFileInfo info(helpFile);
    // A base name starting with BIVANE, in any case, picks bivane.html and every other name picks
    // capstan.html, in a help folder beside the file: C:/App/Bivane.hlp gives
    // C:/App/help/bivane.html.
    const bool bend = info.baseName().startsWith(QLatin1String("BIVANE"), Qt::CaseInsensitive);
    return info.path() + (bend ? "/help/bivane.html" : "/help/capstan.html");
}

frmHelp::frmHelp(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName("frmHelp");
    setWindowTitle(Prog.ProgramType + " Help");
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName("txtSearch");
    txtSearch->setPlaceholderText("Search the manual");
    txtSearch->setClearButtonEnabled(true);
    lstContents = new QListWidget(this);
    lstContents->setObjectName("lstContents");
    txtManual = new QTextBrowser(this);
    txtManual->setObjectName("txtManual");
    txtManual->setOpenExternalLinks(true);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel("Contents", left));
    leftLayout->addWidget(txtSearch);
    leftLayout->addWidget(lstContents, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(txtManual);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(900, 640);

    connect(txtSearch, &QLineEdit::textChanged, this, &frmHelp::Search);
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { FindNext(txtSearch->text()); });
    connect(lstContents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowSection(item->data(kAnchorRole).toString()); });
}

bool frmHelp::LoadManual(const QString& path) {
    // An unreadable path returns false and leaves the loaded manual and path_ as they were.
    if (!QFileInfo(path).isReadable())
        return false;
    path_ = path;
    txtManual->setSource(QUrl::fromLocalFile(path));
    ReadSections();
    FillContents();
    // True only when at least one heading of level 1 to 3 was found.
    return !sections_.empty();
}

void frmHelp::ReadSections() {
    sections_.clear();
    const QTextDocument* document = txtManual->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level >= 1 && level <= 3) {
            sections_.push_back({BlockAnchor(block), block.text().trimmed(), level, QString()});
        }
        // Every block, the heading included, is added to the latest section's text. Blocks before
        // the first heading belong to no section and are never searched.
        if (!sections_.empty())
            sections_.back().text += block.text() + QLatin1Char('\n');
    }
}

void frmHelp::FillContents() {
    lstContents->clear();
    for (const HelpSection& section : sections_) {
        if (section.anchor.isEmpty())
            continue;
        auto* item = new QListWidgetItem(
            QString(2 * (section.level - 1), QLatin1Char(' ')) + section.title, lstContents);
        item->setData(kAnchorRole, section.anchor);
    }
}

bool frmHelp::HasSection(const QString& anchor) const {
    if (anchor.isEmpty())
        return false;
    for (const HelpSection& section : sections_)
        if (section.anchor == anchor)
            return true;
    return false;
}

bool frmHelp::ShowSection(const QString& anchor) {
    const bool found = HasSection(anchor);
    // An empty or unknown anchor clears current_ and scrolls to the start.
    current_ = found ? anchor : QString();
    if (found) {
        txtManual->scrollToAnchor(anchor);
    } else {
        txtManual->moveCursor(QTextCursor::Start);
        txtManual->ensureCursorVisible();
    }
    for (int row = 0; row < lstContents->count(); ++row) {
        QListWidgetItem* item = lstContents->item(row);
        if (item->data(kAnchorRole).toString() == current_) {
            lstContents->setCurrentItem(item);
            break;
        }
    }
    if (!found)
        lstContents->setCurrentRow(-1);
    return found;
}

void frmHelp::Search(const QString& words) {
    // simplified collapses runs of whitespace first, so splitting on single spaces yields the
    // words.
    const QStringList wanted = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int row = 0; row < lstContents->count(); ++row) {
        QListWidgetItem* item = lstContents->item(row);
        const QString anchor = item->data(kAnchorRole).toString();
        bool holds = false;
        // If two sections share an anchor, the last one in the list decides.
        for (const HelpSection& section : sections_)
            if (section.anchor == anchor)
                holds = HoldsAllWords(section.text, wanted);
        item->setHidden(!holds);
    }
}

bool frmHelp::FindNext(const QString& words) {
    const QString phrase = words.simplified();
    if (phrase.isEmpty())
        return false;
    // find searches forward from the cursor, so pressing Enter again moves on to the next hit.
    if (txtManual->find(phrase))
        return true;
    // From the top once more, so that repeated Enter goes round.
    txtManual->moveCursor(QTextCursor::Start);
    return txtManual->find(phrase);
}

namespace {
const char* const kBorrowedHelpFile = "korvaneBorrowedHelpFile";
}

void BorrowHelpFile(QWidget* window, const QString& helpFile) {
    // The file is stored as a dynamic property; HelpFileFor walks up the parents to the nearest
    // widget that carries one, falling back to Prog.HelpFile.
    window->setProperty(kBorrowedHelpFile, helpFile);
}

QString HelpFileFor(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        const QVariant borrowed = w->property(kBorrowedHelpFile);
        if (borrowed.isValid())
            return borrowed.toString();
    }
    return Prog.HelpFile;
}

frmHelp* OpenHelp(QWidget* from, const QString& anchor) {
    // An active modal widget takes precedence as owner over the window that from belongs to.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = from ? from->window() : nullptr;
    auto* existing = qobject_cast<frmHelp*>(owner);
    // If the owner is itself a help window, it is reused instead of getting a help window inside
    // it.
    frmHelp* help = existing;
    if (!help && owner)
        help = owner->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
    const QString manual = HelpManualPath(HelpFileFor(owner ? owner : from));
    if (!help)
        help = new frmHelp(owner);  // owned by its window, closed with it
    // The manual loads only when this window's path differs from the one wanted, so reopening help
    // for the same manual just moves to the section.
    if (help->ManualPath() != manual)
        help->LoadManual(manual);
    help->ShowSection(anchor);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}
