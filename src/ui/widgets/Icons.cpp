#include "ui/widgets/Icons.h"

#include "app/BundledFonts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

QFont Icons::font(int pixelSize, bool outlined)
{
    BundledFonts::load();
    QFont font(outlined ? BundledFonts::outlinedIconFamily() : BundledFonts::iconFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QIcon Icons::icon(Icon icon, const QColor &color, int pixelSize, bool outlined)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font(pixelSize, outlined));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, text(icon));
    painter.end();
    return QIcon(pixmap);
}
