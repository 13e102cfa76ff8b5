// Writes every family in every variant as one gallery image:
//   theme_gallery docs/theme-gallery.png
#include "ThemeSample.h"
#include "app/ThemeApplier.h"
#include "core/theme/KeldTheme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("theme-gallery.png");
    const QSize tile(360, 240);
    // The 3 has to match the number of entries in themeVariants: a fourth column would start at x
    // = 1080, the right edge, and be lost. The new image's pixels are uninitialised, so the tiles
    // must cover all of it.
    QImage gallery(tile.width() * 3, tile.height() * int(themeFamilies.size()), QImage::Format_RGB32);
    QPainter painter(&gallery);
    int row = 0;
    for (const ThemeFamily &family : themeFamilies) {
        int column = 0;
        for (ThemeVariant variant : themeVariants) {
            ThemeSample sample(family.name() + QStringLiteral(" · ") + toText(variant));
            ThemeApplier::apply(buildKeldTheme(family, variant, false), &sample, 1.0);
            sample.resize(tile);
            // Row 2, column 1 lands at (360, 480).
            painter.drawImage(column * tile.width(), row * tile.height(), sample.grab().toImage());
            ++column;
        }
        ++row;
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    if (!gallery.save(out)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
