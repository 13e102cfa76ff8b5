#include "ui/widgets/MessageBar.h"

#include "ui/widgets/AccessibleRoles.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/Keld.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {
constexpr int Margin = 16;
constexpr int Spacing = 8;
} // namespace

MessageBar *MessageBar::show(QWidget *place, const QString &text)
{
    return show(place, text, Options());
}

MessageBar *MessageBar::showFailure(QWidget *place, const QString &text)
{
    Options options;
    options.background = ColorRole::danger;
    options.duration = std::chrono::seconds(8);
    return show(place, text, std::move(options));
}

MessageBar *MessageBar::show(QWidget *place, const QString &text, Options options)
{
    if (!place)
        return nullptr;
    auto *bar = new MessageBar(place, text, std::move(options));
    bar->QFrame::show();
    bar->raise();
    _relayout(place);
    AccessibleRoles::announce(bar);
    return bar;
}

MessageBar::MessageBar(QWidget *place, const QString &text, Options options)
    : QFrame(place)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("messageBar"));
    setFocusPolicy(Qt::StrongFocus);
    // The style paints it in the role's colour and gives what is in it a
    // text colour that reads there.
    Keld::setComponent(this, Keld::Component::messageBar);
    Keld::setColorRole(this, options.background);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    _text = new QLabel(text);
    _text->setTextFormat(Qt::PlainText); // texts may come from outside
    _text->setWordWrap(true);
    layout->addWidget(_text, 1);
    if (!options.actionLabel.isEmpty()) {
        _action = new QPushButton(options.actionLabel);
        Keld::setComponent(_action, Keld::Component::textButton);
        Keld::setWeight(_action, Keld::Weight::semibold);
        connect(_action, &QPushButton::clicked, this, [this, onAction = options.onAction] {
            dismiss();
            if (onAction)
                onAction();
        });
        layout->addWidget(_action);
    }
    _dismiss = new QPushButton;
    Keld::setComponent(_dismiss, Keld::Component::textButton);
    _dismiss->setIcon(Icons::fixedIcon(Icon::close, palette().color(QPalette::WindowText)));
    _dismiss->setIconSize(QSize(18, 18));
    _dismiss->setToolTip(tr("Dismiss"));
    _dismiss->setAccessibleName(tr("Dismiss"));
    connect(_dismiss, &QPushButton::clicked, this, &MessageBar::dismiss);
    layout->addWidget(_dismiss);

    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    if (!options.persist) {
        connect(_timer, &QTimer::timeout, this, &MessageBar::dismiss);
        _timer->start(options.duration);
    }
    place->installEventFilter(this);
    setAccessibleName(text);
}

QString MessageBar::text() const
{
    return _text->text();
}

void MessageBar::dismiss()
{
    QWidget *place = parentWidget();
    hide();
    close();
    if (place)
        QTimer::singleShot(0, place, [place] { _relayout(place); });
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _relayout(parentWidget());
    return QFrame::eventFilter(watched, event);
}

void MessageBar::changeEvent(QEvent *event)
{
    // The cross in the colour the style gave the text.
    if (event->type() == QEvent::PaletteChange && _dismiss)
        _dismiss->setIcon(Icons::fixedIcon(Icon::close, palette().color(QPalette::WindowText)));
    QFrame::changeEvent(event);
}

void MessageBar::_relayout(QWidget *place)
{
    // Newest at the bottom, older ones above it.
    int bottom = place->height() - Margin;
    const QList<MessageBar *> bars = place->findChildren<MessageBar *>(Qt::FindDirectChildrenOnly);
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        MessageBar *bar = *it;
        if (bar->isHidden())
            continue;
        const int width = std::min(place->width() - 2 * Margin, 640);
        const int height = bar->heightForWidth(width) > 0 ? bar->heightForWidth(width) : bar->sizeHint().height();
        bar->setGeometry((place->width() - width) / 2, bottom - height, width, height);
        bottom -= height + Spacing;
    }
    // The bars take room of their own at the foot of the place, so no
    // control lies under one and no click meant for a control lands on a
    // bar: the place's layout (a page's scroll area) ends above them.
    const int room = bottom < place->height() - Margin ? place->height() - bottom : 0;
    QMargins margins = place->contentsMargins();
    if (margins.bottom() == room)
        return;
    margins.setBottom(room);
    place->setContentsMargins(margins);
    if (!place->layout())
        return;
    place->layout()->activate();
    // What has the focus stays in sight above the bars (the button that
    // showed one, at the foot of a scrolled page).
    QWidget *focus = place->window()->focusWidget();
    if (!focus || !place->isAncestorOf(focus))
        return;
    for (QWidget *w = focus->parentWidget(); w != place; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(focus, 0, 0);
            break;
        }
}
