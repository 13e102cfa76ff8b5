/*
 * Reads the glyphs of two bundled fonts into painter paths once, then fills those paths at
 * whatever size and colour is asked for. The first call that needs an outline triggers the
 * reading, and later calls share the result unchanged. The QIcon factories wrap the same painting
 * in an engine that holds a colour function and calls it with the icon's mode at each paint.
 */
#include "ui/widgets/Icons.h"

#include "ui/widgets/BundledFonts.h"
#include "ui/widgets/ThemeRoles.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr qreal ReferenceSize = 24; // the icons' design grid

using Paths = std::array<QPainterPath, std::size(allIcons)>; // in the order of allIcons

struct Outlines
{
    bool ok = true;
    Paths filled;
    Paths outlined;
};

// The flag is only ever lowered, so one flag can cover both fonts. A font that fails to load
// leaves its paths empty, and painting them draws nothing.
void read(const QString &fontPath, Paths &paths, bool &ok)
{
    // Unhinted: the outline is scaled to every size it is drawn at.
    const QRawFont font(BundledFonts::data(fontPath), ReferenceSize, QFont::PreferNoHinting);
    for (size_t i = 0; i < paths.size(); ++i) {
        const QList<quint32> glyphs =
            font.isValid() ? font.glyphIndexesForString(QString(QChar(char16_t(allIcons[i])))) : QList<quint32>();
        // Index 0 is a font's "missing glyph", so it counts as not found instead of being drawn as
        // a placeholder box.
        if (glyphs.size() == 1 && glyphs[0] != 0)
            paths[i] = font.pathForGlyph(glyphs[0]);
        ok = ok && !paths[i].isEmpty();
    }
}

const Outlines &outlines()
{
    static const Outlines all = [] {
        Outlines o;
        read(QStringLiteral(":/fonts/MaterialIcons-Regular-subset.ttf"), o.filled, o.ok);
        read(QStringLiteral(":/fonts/MaterialIconsOutlined-Regular-subset.ttf"), o.outlined, o.ok);
        return o;
    }();
    return all;
}

// Paints one glyph of the icon font in a colour looked up at paint time, so
// nothing holds on to a colour of an earlier theme.
class GlyphIconEngine final : public QIconEngine
{
public:
    using ColorFn = std::function<QColor(QIcon::Mode)>;

    GlyphIconEngine(Icon icon, bool outlined, ColorFn color)
        : _icon(icon)
        , _outlined(outlined)
        , _color(std::move(color))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        Icons::paint(*painter, rect, _icon, std::min(rect.width(), rect.height()), _color(mode), _outlined);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A 24 by 24 size at scale 2 makes 48 by 48 pixels. With the ratio set before the painter
        // opens, paint() still works in 24 by 24 units.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(_icon, _outlined, _color); }
    QString key() const override { return QStringLiteral("GlyphIconEngine"); }

private:
    Icon _icon;
    bool _outlined;
    ColorFn _color;
};

QColor byRole(ColorRole role, QIcon::Mode mode)
{
    return ThemeRoles::color(mode == QIcon::Disabled ? ColorRole::muted : role);
}

} // namespace

bool Icons::load()
{
    return outlines().ok;
}

const QPainterPath &Icons::outline(Icon icon, bool outlined)
{
    // The position in allIcons is the index into both path arrays, so the icon must be one of that
    // list; the index isn't checked.
    const size_t i = size_t(std::find(std::begin(allIcons), std::end(allIcons), icon) - std::begin(allIcons));
    return (outlined ? outlines().outlined : outlines().filled)[i];
}

void Icons::paint(QPainter &painter, const QRectF &rect, Icon icon, int size, const QColor &color, bool outlined)
{
    // On whole pixels, as text would be: the grid's edges stay sharp.
    const qreal left = std::round(rect.x() + (rect.width() - size) / 2);
    // In a rect at 0, a 24 px glyph starts at 8 when the rect is 40 px high; at 25 px the offset
    // of 0.5 rounds to 1.
    const qreal top = std::round(rect.y() + (rect.height() - size) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved before scaling, so the offset stays in the painter's own units; after scaling, a 48 px
    // glyph would be moved twice as far.
    painter.translate(left, top + size); // the glyph's baseline is its bottom edge
    painter.scale(size / ReferenceSize, size / ReferenceSize);
    painter.fillPath(outline(icon, outlined), color);
    painter.restore();
}

QIcon Icons::icon(Icon icon, ColorRole role, bool outlined)
{
    // The QIcon takes ownership of the engine. The lambda keeps the role, not a colour.
    return QIcon(new GlyphIconEngine(icon, outlined, [role](QIcon::Mode mode) { return byRole(role, mode); }));
}

QIcon Icons::onAccentIcon(Icon icon)
{
    return QIcon(new GlyphIconEngine(icon, false, [](QIcon::Mode mode) {
        return mode == QIcon::Disabled ? ThemeRoles::color(ColorRole::muted) : ThemeRoles::onAccent();
    }));
}

QIcon Icons::fixedIcon(Icon icon, const QColor &color)
{
    return QIcon(new GlyphIconEngine(icon, false, [color](QIcon::Mode) { return color; }));
}
