#pragma once

#include "platform/Tray.h"

#include <QSystemTrayIcon>

#include <memory>

class QMenu;

class QtTray final : public Tray
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtTray)

public:
    explicit QtTray(QObject *parent = nullptr);
    ~QtTray() override;

    Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) override;
    Result<> setContextMenu(const QList<MenuItem> &items) override;
    void setToolTip(const QString &text) override;
    void showMessage(const QString &title, const QString &text) override;
    void popUpContextMenu() override;
    bool isAvailable() const override;

    QMenu *menu() const { return _menu.get(); }

private:
    QSystemTrayIcon &_trayIcon();

    std::unique_ptr<QSystemTrayIcon> _icon;
    std::unique_ptr<QMenu> _menu;
};
