#include "ui/widgets/Icons.h"

#include "ui/widgets/BundledFonts.h"
#include "ui/widgets/ThemeRoles.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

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
        painter->save();
        painter->setFont(Icons::font(std::min(rect.width(), rect.height()), _outlined));
        painter->setPen(_color(mode));
        painter->drawText(rect, Qt::AlignCenter, Icons::text(_icon));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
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

QFont Icons::font(int pixelSize, bool outlined)
{
    BundledFonts::load();
    QFont font(outlined ? BundledFonts::outlinedIconFamily() : BundledFonts::iconFamily());
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QIcon Icons::icon(Icon icon, ColorRole role, bool outlined)
{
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
