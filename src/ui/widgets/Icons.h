#pragma once

#include "core/theme/ColorRole.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// Glyphs of the bundled icon fonts, by their code points.
enum class Icon : char16_t {
    checkCircle = 0xe86c,
    contentCopy = 0xe14d,
    contrast = 0xeb37,
    darkMode = 0xe51c,
    deleteForever = 0xe92b,
    deleteOutline = 0xe92e,
    download = 0xf090,
    email = 0xe0be,
    error = 0xe000,
    favorite = 0xe87d,
    graphicEq = 0xe1b8,
    headset = 0xe310,
    info = 0xe88e,
    language = 0xe894,
    lightMode = 0xe518,
    mic = 0xe029,
    palette = 0xe40a,
    person = 0xe7fd,
    refresh = 0xe5d5,
    settings = 0xe8b8,
    speaker = 0xe32d,
    speakerGroup = 0xe32e,
    storage = 0xe1db,
    systemUpdate = 0xe62a,
    terminal = 0xeb8e,
    tune = 0xe429,
    update = 0xe923,
    volumeUp = 0xe050,
    close = 0xe5cd,
};

class Icons final
{
public:
    static QString text(Icon icon) { return QString(QChar(char16_t(icon))); }
    // The icon font at `pixelSize`; the outlined set when `outlined`.
    static QFont font(int pixelSize, bool outlined = false);
    // The glyph as an icon painted, whenever it is drawn, in the current
    // colour of `role` (muted when disabled): a theme change recolours it.
    static QIcon icon(Icon icon, ColorRole role, bool outlined = false);
    // The same, in the colour of text on the accent (a filled button's label).
    static QIcon onAccentIcon(Icon icon);
    // The same, in one colour whatever the theme (the update dialog's own).
    static QIcon fixedIcon(Icon icon, const QColor &color);
};
