#pragma once

#include "platform/FileChooser.h"

#include <QStringList>

// Answers with the paths a test set, and records each dialog asked for.
class FakeFileChooser final : public FileChooser
{
public:
    QString savePath; // empty: the user cancels
    QString openPath;
    QStringList asked;     // the titles
    QStringList suggested; // the paths a save dialog offered

    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &) override
    {
        asked << title;
        suggested << suggestedPath;
        return savePath;
    }
    QString openFileName(const QString &title, const QString &) override
    {
        asked << title;
        return openPath;
    }
};
