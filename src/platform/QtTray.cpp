#include "platform/QtTray.h"

#include "platform/AppIcon.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>

namespace {

// Qt menus read '&' as the mark of a shortcut key; names are shown as typed.
QString literalText(QString label)
{
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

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
    connect(_icon.get(), &QSystemTrayIcon::messageClicked, this, [this] { emit messageClicked(); });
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
#ifndef Q_OS_MACOS
    // Desktop trays ask for the attached menu themselves. On macOS an attached
    // menu would open on every click, so there it pops up on a right click only.
    if (_menu)
        _icon->setContextMenu(_menu.get());
#endif
    return *_icon;
}

QtTray::~QtTray() = default;

bool QtTray::isAvailable() const
{
    return _icon && _icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

Result<> QtTray::initialise(const QString &title, const QString &iconPath, const QString &tooltip)
{
    const QIcon icon = rawIcon(iconPath);
    if (icon.isNull())
        return Error{QStringLiteral("The tray icon image ") + iconPath + QStringLiteral(" can't be read")};
    QSystemTrayIcon &tray = _trayIcon();
    tray.setIcon(icon);
    tray.setToolTip(_toolTip.isEmpty() ? tooltip : _toolTip);
    Q_UNUSED(title); // the icon carries no title of its own here; its tooltip names it
    // Also without a tray now: Qt embeds the icon when one starts.
    tray.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return Error{QStringLiteral("The desktop shows no tray icons")};
    return {};
}

void QtTray::hideIcon()
{
    if (_icon)
        _icon->hide();
}

Result<> QtTray::setContextMenu(const QList<MenuItem> &items)
{
    // One menu for the icon's life, and one action per entry for the entry's
    // life: the desktop may hold on to either while the menu changes.
    if (!_menu) {
        _menu = std::make_unique<QMenu>();
#ifndef Q_OS_MACOS
        if (_icon)
            _icon->setContextMenu(_menu.get());
#endif
    }
    const QStringList keys = keysOf(items);
    QHash<QString, QPointer<QAction>> actions;
    QString heading;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        if (item.section)
            heading = item.label;
        QPointer<QAction> action = _actions.take(keys[i]);
        if (!action) {
            action = new QAction(_menu.get());
            connect(action, &QAction::triggered, this, [this, key = keys[i]] {
                // Qt marks a chosen entry by itself, and unmarks the others
                // under its heading; the marks are the program's to set, from
                // what the system says, or the menu could show a default that
                // isn't one.
                for (auto it = _items.cbegin(); it != _items.cend(); ++it)
                    if (QAction *entry = _actions.value(it.key()); entry && it->checked && *it->checked)
                        entry->setChecked(true);
                const MenuItem now = _items.value(key);
                if (now.handler)
                    now.handler();
            });
        }
        action->setSeparator(item.label.isEmpty());
        action->setText(literalText(item.label));
        // A heading reads as a label over its entries, in every style.
        action->setEnabled(!item.section);
        action->setCheckable(item.checked.has_value());
        QActionGroup *group = nullptr;
        if (item.checked) {
            QPointer<QActionGroup> &kept = _groups[heading];
            if (!kept) {
                kept = new QActionGroup(_menu.get());
                kept->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group = kept;
        }
        action->setActionGroup(group);
        action->setChecked(item.checked.value_or(false));
        actions.insert(keys[i], action);
    }
    for (const QPointer<QAction> &gone : std::as_const(_actions))
        delete gone.data();
    _actions = actions;
    _items.clear();
    for (qsizetype i = 0; i < items.size(); ++i)
        _items.insert(keys[i], items[i]);
    if (keys != _order) {
        for (QAction *action : _menu->actions())
            _menu->removeAction(action);
        for (const QString &key : keys)
            _menu->addAction(_actions.value(key));
        _order = keys;
    }
    return {};
}

void QtTray::showMessage(const QString &title, const QString &text, const QString &)
{
    _trayIcon().showMessage(title, text, QSystemTrayIcon::Information, 8000);
}

void QtTray::setToolTip(const QString &text)
{
    _toolTip = text;
    if (_icon)
        _icon->setToolTip(text);
}

void QtTray::popUpContextMenu()
{
    popUpContextMenuAt(QCursor::pos());
}

void QtTray::popUpContextMenuAt(const QPoint &position)
{
    // Where the tray already opened the attached menu, don't open it twice.
    if (_menu && !_menu->isVisible())
        _menu->popup(position);
}
