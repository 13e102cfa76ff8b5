/*
 * An event filter on the application object sees key presses before the widgets do, and acts only
 * on those without modifiers. Return or Enter clicks the focused button, and Escape dismisses a
 * visible message bar in the focused window. Returning true consumes the key; whatever it does not
 * handle goes on to the widget as usual.
 */
#include "app/KeyboardSupport.h"

#include "ui/widgets/MessageBar.h"
#include "ui/widgets/OverlayDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

void KeyboardSupport::install()
{
    // The static's initialiser runs once, so later calls install no second filter. It needs qApp,
    // its parent, to exist already.
    static KeyboardSupport *filter = [] {
        auto *f = new KeyboardSupport(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

bool KeyboardSupport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *focus = QApplication::focusWidget();
    // Key events reach the focused widget first and then its ancestors: act
    // on the first delivery only.
    if (!focus || watched != focus || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(focus); button && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape) {
        for (QWidget *w = focus; w; w = w->parentWidget())
            if (qobject_cast<OverlayDialog *>(w))
                return false; // the dialog closes itself
        QList<MessageBar *> bars = focus->window()->findChildren<MessageBar *>();
        bars.removeIf([](MessageBar *bar) { return !bar->isVisible(); });
        if (bars.isEmpty())
            return false;
        bars.last()->dismiss();
        return true;
    }
    return false;
}
