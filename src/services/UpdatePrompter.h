#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// What an update answer says, each text empty when the answer lacks it.
struct UpdateInfo
{
    bool available = false;
    QString latestVersion;
    QString downloadUrl;
    QString releaseNotes;
};

// How an update is told to the user at a place in the window.
class UpdatePrompter
{
public:
    struct Message
    {
        QString text;
        QString actionLabel;
        std::chrono::milliseconds duration;
        bool persist; // stays until its action is pressed or it is dismissed
    };

    virtual ~UpdatePrompter() = default;

    // Whether `place` is still shown in the window.
    virtual bool isShown(QObject *place) const = 0;
    // A message bar whose action opens `download`, when there is one; it
    // waits in a hidden window, whose user is told some other way.
    virtual void showMessage(QObject *place, const Message &message, std::optional<QUrl> download) = 0;
    // The update dialog; returns at once, without waiting for it to close.
    virtual void showUpdateDialog(QObject *place, const UpdateInfo &info, const QString &currentVersion) = 0;
};
