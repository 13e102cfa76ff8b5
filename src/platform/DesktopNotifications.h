#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus): the daemon shows
// them, screen readers read them, and a click on one comes back as clicked,
// with the activation token the daemon hands out where it does (Wayland).
class DesktopNotifications final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifications)

public:
    // `desktopEntry`: the installed desktop entry's name, by which the
    // desktop finds the program's name and icon.
    explicit DesktopNotifications(QString appName, QString desktopEntry, QObject *parent = nullptr);
    ~DesktopNotifications() override;

    // Whether a notification service runs on the session bus now.
    bool isAvailable() const;
    // Sends one; false when no service runs to take it. A second one with
    // the same `tag` replaces the first where it is still shown.
    bool show(const QString &title, const QString &text, int timeoutMs, const QString &tag = QString());
    // For a process that ends right after: sends one and waits, up to
    // `waitMs`, until the service has it. It offers no action: no one is left
    // to hear a click.
    static bool showOnce(const QString &appName, const QString &desktopEntry, const QString &title, const QString &text,
                         const QString &tag, int waitMs);

signals:
    void clicked(const QString &activationToken);

private slots:
    void _onActionInvoked(uint id, const QString &action);
    void _onActivationToken(uint id, const QString &token);
    void _onClosed(uint id, uint reason);

private:
    bool _listen();

    QString _appName;
    QString _desktopEntry;
    bool _listening = false;
    QHash<uint, QString> _shown;  // ours still on screen, with their tag
    QHash<uint, QString> _tokens; // what the daemon sent before the click
};
