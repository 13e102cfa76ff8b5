#include "platform/QtTray.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>

QtTray::QtTray(QObject *parent)
    : Tray(parent)
{
    connect(&_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit mouseEvent(MouseEvent::leftMouseUp);
            break;
        case QSystemTrayIcon::Context:
            emit mouseEvent(MouseEvent::rightMouseUp);
            break;
        default:
            emit mouseEvent(MouseEvent::other);
            break;
        }
    });
}

QtTray::~QtTray() = default;

bool QtTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

Result<> QtTray::initialise(const QString &title, const QString &iconPath, const QString &tooltip)
{
    if (!isAvailable())
        return Error{QStringLiteral("The desktop shows no tray icons")};
    const QIcon icon(iconPath);
    if (icon.isNull())
        return Error{QStringLiteral("The tray icon image ") + iconPath + QStringLiteral(" can't be read")};
    _icon.setIcon(icon);
    _icon.setToolTip(tooltip);
    Q_UNUSED(title); // the icon carries no title of its own here; its tooltip names it
    _icon.show();
    return {};
}

Result<> QtTray::setContextMenu(const QList<MenuItem> &items)
{
    _menu = std::make_unique<QMenu>();
    for (const MenuItem &item : items) {
        if (item.label.isEmpty()) {
            _menu->addSeparator();
            continue;
        }
        QAction *action = _menu->addAction(item.label);
        connect(action, &QAction::triggered, this, [handler = item.handler] {
            if (handler)
                handler();
        });
    }
#ifndef Q_OS_MACOS
    // Desktop trays ask for the attached menu themselves. On macOS an attached
    // menu would open on every click, so there it pops up on a right click only.
    _icon.setContextMenu(_menu.get());
#endif
    return {};
}

void QtTray::popUpContextMenu()
{
    // Where the tray already opened the attached menu, don't open it twice.
    if (_menu && !_menu->isVisible())
        _menu->popup(QCursor::pos());
}
