/*
 * Registers the fonts held in the application's resources and tells the family names Qt gives the
 * icon fonts. Each set is loaded by a function-local static, so the first call does the work and
 * later calls repeat its result, a failure included.
 */
#include "app/BundledFonts.h"

#include <QFontDatabase>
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
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    // The flag can only go from true to false, so one call per font adds up to a verdict on them
    // all. A font that failed gives an empty family name.
    ok = ok && !families.isEmpty();
    return families.value(0);
}

const Loaded &loaded()
{
    static const Loaded fonts = [] {
        Loaded l;
        l.icons = addFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"), l.ok);
        l.outlinedIcons = addFont(QStringLiteral(":/fonts/MaterialIconsOutlined-Regular.woff2"), l.ok);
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
