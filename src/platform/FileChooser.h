#pragma once

#include <QString>

// The system's dialogs for choosing a file to write or to read.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // A path to write to, or empty when the user cancelled. `suggested` is
    // the path offered first; `filter` as Qt writes one ("Names (*.json)").
    virtual QString saveFileName(const QString &title, const QString &suggested, const QString &filter) = 0;
    // An existing file to read, or empty when the user cancelled.
    virtual QString openFileName(const QString &title, const QString &filter) = 0;
};
