/*
 * Reads bare pixels and works out the side from the file's length alone, at four bytes a pixel:
 * 1024 bytes give 16 by 16. An empty file or a length that fits no square gives a null icon.
 */
#include "platform/AppIcon.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

QIcon rawIcon(const QString &path)
{
    constexpr int maxSide = 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(maxSide) * maxSide * 4)
        return {};
    const QByteArray pixels = file.readAll();
    int side = 0;
    while ((side + 1) * (side + 1) * 4 <= pixels.size())
        ++side;
    if (side == 0 || side * side * 4 != pixels.size())
        return {};
    const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), side, side, side * 4,
                       QImage::Format_RGBA8888_Premultiplied);
    return QIcon(QPixmap::fromImage(image)); // a copy: `pixels` goes
}
