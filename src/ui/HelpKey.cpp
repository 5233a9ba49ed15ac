/*
 * Opens the manual from an unmodified F1 key press, at the section named after the focused window
 * or the nearest window above it that the manual has; the filter consumes the key.
 */
#include "ui/HelpKey.h"

#include <QKeyEvent>
#include <QWidget>

#include "ui/frmHelp.h"

QString HelpAnchorFor(QWidget* window, const frmHelp& manual) {
    // Each step jumps to the top-level window holding the current one's parent, so child widgets
    // in between are skipped; the loop ends at a window with no parent.
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        // Windows are named by objectName; the small shared windows go by class.
        for (const QString& name :
             {w->objectName(), QString::fromLatin1(w->metaObject()->className())})
            if (manual.HasSection(name))
                return name;
    }
    // An empty anchor stands for the manual's contents.
    return QString();
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Shift-F1, Ctrl-F1 and non-widget targets are passed on untouched.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
        return QObject::eventFilter(watched, event);
    QWidget* window = widget->window();
    frmHelp* help = OpenHelp(window, QString());
    help->ShowSection(HelpAnchorFor(window, *help));
    // Returning true keeps the watched widget from also handling F1.
    return true;
}
