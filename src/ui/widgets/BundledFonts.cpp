#include "ui/widgets/BundledFonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace {

struct Loaded
{
    bool ok = true;
    QString icons;
    QString outlinedIcons;
};

QString addFont(const QString &path, bool &ok)
{
    // The resources are stored uncompressed: the font is used where it lies
    // instead of being copied.
    const QResource resource(path);
    const QByteArray data =
        resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
            : QByteArray();
    const int id =
        data.isEmpty() ? QFontDatabase::addApplicationFont(path) : QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    ok = ok && !families.isEmpty();
    return families.value(0);
}

const Loaded &loaded()
{
    static const Loaded fonts = [] {
        Loaded l;
        l.icons = addFont(QStringLiteral(":/fonts/MaterialIcons-Regular-subset.ttf"), l.ok);
        l.outlinedIcons = addFont(QStringLiteral(":/fonts/MaterialIconsOutlined-Regular-subset.ttf"), l.ok);
        return l;
    }();
    return fonts;
}

} // namespace

bool BundledFonts::load()
{
    return loaded().ok;
}

bool BundledFonts::loadDyslexiaFont()
{
    // Only when a theme asks for it: four files fewer before the first frame.
    static const bool ok = [] {
        bool all = true;
        for (const char *file : {"Regular", "Bold", "Italic", "BoldItalic"})
            addFont(QStringLiteral(":/fonts/AtkinsonHyperlegible-%1.ttf").arg(QLatin1String(file)), all);
        return all;
    }();
    return ok;
}

QString BundledFonts::iconFamily()
{
    return loaded().icons;
}

QString BundledFonts::outlinedIconFamily()
{
    return loaded().outlinedIcons;
}
