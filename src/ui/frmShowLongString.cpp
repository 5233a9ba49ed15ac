/*
 * Builds a modal window with a read-only text box and one OK button that accepts it. Setup puts in
 * the title and text, and Go does the same and then blocks in exec until the window is closed.
 */
#include "ui/frmShowLongString.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/LineBreaks.h"

frmShowLongString::frmShowLongString(QWidget* parent) : QDialog(parent) {
    setModal(true);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    // Reports line their columns up with blanks.
    Text1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cmdOptions = new QPushButton(QStringLiteral("OK"), this);
    cmdOptions->setObjectName("cmdOptions");
    cmdOptions->setDefault(true);
    connect(cmdOptions, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addWidget(cmdOptions, 0, Qt::AlignRight);
    resize(640, 420);
}

void frmShowLongString::Setup(const QString& title, const QString& text) {
    setWindowTitle(title);
    // The text goes through WithLineBreaks before it is shown, and it replaces whatever an earlier
    // Setup put in the box.
    Text1->setPlainText(WithLineBreaks(text));
}

void frmShowLongString::Go(const QString& title, const QString& text, int option) {
    (void)option;
    Setup(title, text);
    exec();
}
