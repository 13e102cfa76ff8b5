#pragma once

#include <QIcon>
#include <QString>

// The icon in the file at `path`: bare premultiplied RGBA pixels of a square
// image, as tools/IconSizes writes them (null if the file is not that).
// Decoding a PNG at every start took a millisecond and brought in the PNG
// and inflate code; these pixels are used as they are.
QIcon rawIcon(const QString &path);
