#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// The running copy as Linux desktops reach an application that is already
// running: org.freedesktop.Application on the session bus, under the
// desktop entry's name (as GApplication and KDBusService do). Launchers and
// `gapplication launch` call Activate with the launcher's activation token
// in its platform data; the window comes to the front with it.
class DesktopActivation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopActivation)
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit DesktopActivation(QObject *parent = nullptr);
    ~DesktopActivation() override;

    // Takes `name` on the session bus and answers there; false when there is
    // no session bus or another program holds the name.
    bool listen(const QString &name, std::function<void(const QString &activationToken)> onActivate);
    // The object path a name is reached at ("com.example.App" → "/com/example/App").
    static QString objectPath(const QString &name);

public slots:
    void Activate(const QVariantMap &platformData);
    // Nothing to open: the window comes, as for Activate.
    void Open(const QStringList &uris, const QVariantMap &platformData);
    void ActivateAction(const QString &actionName, const QVariantList &parameter, const QVariantMap &platformData);

private:
    QString _name;
    std::function<void(const QString &)> _onActivate;
};
