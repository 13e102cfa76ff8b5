#pragma once

#include <QIcon>
#include <QString>

// The icon in the PNG file at `path` (null if it can't be read), decoded by
// Qt's own PNG reader: a QIcon made from a file name first loads every image
// format plugin to ask whether it reads the file.
QIcon pngIcon(const QString &path);
