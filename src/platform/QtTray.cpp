#include "platform/QtTray.h"

#include "platform/AppIcon.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>

QtTray::QtTray(QObject *parent)
    : Tray(parent)
{}

// Made at first use: making one asks the desktop for its tray (over the
// session bus), which the window's first frame needn't wait for.
QSystemTrayIcon &QtTray::_trayIcon()
{
    if (_icon)
        return *_icon;
    _icon = std::make_unique<QSystemTrayIcon>();
    connect(_icon.get(), &QSystemTrayIcon::messageClicked, this, &Tray::messageClicked);
    connect(_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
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
    return *_icon;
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
    const QIcon icon = rawIcon(iconPath);
    if (icon.isNull())
        return Error{QStringLiteral("The tray icon image ") + iconPath + QStringLiteral(" can't be read")};
    QSystemTrayIcon &tray = _trayIcon();
    tray.setIcon(icon);
    tray.setToolTip(tooltip);
    Q_UNUSED(title); // the icon carries no title of its own here; its tooltip names it
    tray.show();
    return {};
}

Result<> QtTray::setContextMenu(const QList<MenuItem> &items)
{
    // One menu for the icon's life, refilled: replacing it would close it under the user.
    const bool first = !_menu;
    if (first)
        _menu = std::make_unique<QMenu>();
    _menu->clear();
    for (const MenuItem &item : items) {
        if (item.label.isEmpty()) {
            _menu->addSeparator();
            continue;
        }
        if (item.section) {
            _menu->addSection(item.label);
            continue;
        }
        QAction *action = _menu->addAction(item.label);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(*item.checked);
        }
        connect(action, &QAction::triggered, this, [handler = item.handler] {
            if (handler)
                handler();
        });
    }
#ifndef Q_OS_MACOS
    // Desktop trays ask for the attached menu themselves. On macOS an attached
    // menu would open on every click, so there it pops up on a right click only.
    if (first)
        _trayIcon().setContextMenu(_menu.get());
#endif
    return {};
}

void QtTray::showMessage(const QString &title, const QString &text)
{
    _trayIcon().showMessage(title, text, QSystemTrayIcon::Information, 8000);
}

void QtTray::setToolTip(const QString &text)
{
    _trayIcon().setToolTip(text);
}

void QtTray::popUpContextMenu()
{
    // Where the tray already opened the attached menu, don't open it twice.
    if (_menu && !_menu->isVisible())
        _menu->popup(QCursor::pos());
}
