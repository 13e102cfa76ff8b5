/*
 * Covers a window with a child widget rather than opening a second window, so open() returns at
 * once and the outcome arrives through finished(). Callers fill panelLayout() and then call
 * open(); confirm() does both. accept() and reject() meet in _finish(), which reports one result
 * and lets the dialog delete itself. An event filter on the window keeps the barrier at the
 * window's size.
 */
#include "ui/widgets/OverlayDialog.h"

#include "ui/widgets/Keld.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

OverlayDialog::OverlayDialog(QWidget *anyWidget)
    : QWidget(anyWidget ? anyWidget->window() : nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    _panel = new QFrame;
    Keld::setComponent(_panel, Keld::Component::dialog);
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setMaximumWidth(520);
    _panel->setMinimumWidth(320);
    _layout = new QVBoxLayout(_panel);
    _layout->setContentsMargins(24, 24, 24, 16);
    _layout->setSpacing(12);
    outer->addWidget(_panel);
    // Without a parent there is no window to cover or follow.
    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
}

void OverlayDialog::open()
{
    show();
    raise();
    setFocus();
}

void OverlayDialog::accept()
{
    _finish(true);
}

void OverlayDialog::reject()
{
    _finish(false);
}

void OverlayDialog::_finish(bool accepted)
{
    if (_done)
        return;
    // Set before the signal, so a handler that calls accept() or reject() again can't report a
    // second result.
    _done = true;
    hide();
    emit finished(accepted);
    // Comes last: with WA_DeleteOnClose this also schedules the deletion, so handlers of
    // finished() still find the dialog whole.
    close();
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    // A press the panel leaves unhandled arrives here too, already in the dialog's coordinates,
    // the same ones the panel's geometry uses.
    if (!_panel->geometry().contains(event->position().toPoint()))
        reject();
    // An ignored press would travel on to the parent window.
    event->accept();
}

void OverlayDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OverlayDialog::focusNextPrevChild(bool next)
{
    // The controls behind the barrier can't be used: Tab goes round the panel.
    QWidget *from = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    QWidget *w = from;
    do {
        // The focus chain is a ring through the whole window, so the walk skips the widgets behind
        // the barrier and ends back at `from` when it finds no other stop.
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // isAncestorOf() counts the dialog itself, which is no stop of its own.
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w != from);
    // True even when nothing was found, so that the focus is not moved on outside the dialog.
    return true;
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

OverlayDialog *OverlayDialog::confirm(QWidget *anyWidget, const QString &name, const QString &title,
                                      const QString &text, const QString &confirmLabel, const QString &confirmName,
                                      std::function<void()> onConfirm)
{
    auto *dialog = new OverlayDialog(anyWidget);
    dialog->setObjectName(name);
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    Keld::setTextStyle(heading, KeldTheme::Text::titleMedium);
    Keld::setColorRole(heading, ColorRole::text);
    auto *body = new QLabel(text);
    body->setWordWrap(true);
    Keld::setColorRole(body, ColorRole::text);
    dialog->panelLayout()->addWidget(heading);
    dialog->panelLayout()->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    Keld::setComponent(cancel, Keld::Component::textButton);
    auto *button = new QPushButton(confirmLabel);
    button->setObjectName(confirmName);
    Keld::setComponent(button, Keld::Component::filledButton);
    Keld::setTone(button, Keld::Tone::danger);
    buttons->addWidget(cancel);
    buttons->addWidget(button);
    dialog->panelLayout()->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &OverlayDialog::reject);
    connect(button, &QPushButton::clicked, dialog, [dialog, onConfirm = std::move(onConfirm)] {
        // Closing first means the dialog is hidden before the action runs. Its deletion waits for
        // the event loop, so this lambda and its copy of `onConfirm` outlast accept(). `onConfirm`
        // is called unchecked and must not be empty.
        dialog->accept();
        onConfirm();
    });
    dialog->open();
    // After open(), which gives the focus to the dialog itself.
    cancel->setFocus();
    return dialog;
}
