#include "ui/widgets/BundledFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QResource>

QByteArray BundledFonts::data(const QString &resourcePath)
{
    // Used where it lies instead of being copied.
    const QResource resource(resourcePath);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    QFile file(resourcePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool BundledFonts::loadDyslexiaFont()
{
    // Only when a theme asks for it: four files fewer before the first frame.
    static const bool ok = [] {
        bool all = true;
        for (const char *file : {"Regular", "Bold", "Italic", "BoldItalic"}) {
            const QByteArray font =
                data(QStringLiteral(":/fonts/AtkinsonHyperlegible-%1.ttf").arg(QLatin1String(file)));
            const int id = font.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font);
            all = all && id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty();
        }
        return all;
    }();
    return ok;
}
