// Writes the application icon at the sizes a desktop's icon theme looks for:
//   icon_sizes SOURCE.png OUT_DIR RAW_FILE
// giving OUT_DIR/NxN/apps/com.nimbrel.sonalyn.png for each size, and
// RAW_FILE: the 64 px one as bare premultiplied RGBA pixels, the window and
// tray icon the program uses as they are (platform/AppIcon).
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_sizes SOURCE.png OUT_DIR RAW_FILE\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "could not read %s\n", argv[1]);
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QImage icon = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !icon.save(folder + QStringLiteral("/com.nimbrel.sonalyn.png"))) {
            std::fprintf(stderr, "could not write the %dx%d icon\n", size, size);
            return 1;
        }
        if (size == 64) {
            const QImage pixels = icon.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            QFile raw(QString::fromLocal8Bit(argv[3]));
            if (!raw.open(QIODevice::WriteOnly) || raw.write(reinterpret_cast<const char *>(pixels.constBits()),
                                                             pixels.sizeInBytes()) != pixels.sizeInBytes()) {
                std::fprintf(stderr, "could not write the raw icon\n");
                return 1;
            }
        }
    }
    return 0;
}
