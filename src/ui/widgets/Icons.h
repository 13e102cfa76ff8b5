#pragma once

#include "core/theme/ColorRole.h"

#include <QColor>
#include <QIcon>
#include <QPainterPath>

class QPainter;

// Glyphs of the bundled icon fonts, by their code points (the fonts are cut
// to these: tools/subset_icon_fonts.sh).
#define SONALYN_ICONS(X)                                                                                               \
    X(checkCircle, 0xe86c)                                                                                             \
    X(contentCopy, 0xe14d)                                                                                             \
    X(contrast, 0xeb37)                                                                                                \
    X(darkMode, 0xe51c)                                                                                                \
    X(deleteForever, 0xe92b)                                                                                           \
    X(deleteOutline, 0xe92e)                                                                                           \
    X(download, 0xf090)                                                                                                \
    X(email, 0xe0be)                                                                                                   \
    X(error, 0xe000)                                                                                                   \
    X(favorite, 0xe87d)                                                                                                \
    X(graphicEq, 0xe1b8)                                                                                               \
    X(headset, 0xe310)                                                                                                 \
    X(info, 0xe88e)                                                                                                    \
    X(language, 0xe894)                                                                                                \
    X(lightMode, 0xe518)                                                                                               \
    X(mic, 0xe029)                                                                                                     \
    X(palette, 0xe40a)                                                                                                 \
    X(person, 0xe7fd)                                                                                                  \
    X(refresh, 0xe5d5)                                                                                                 \
    X(settings, 0xe8b8)                                                                                                \
    X(speaker, 0xe32d)                                                                                                 \
    X(speakerGroup, 0xe32e)                                                                                            \
    X(storage, 0xe1db)                                                                                                 \
    X(systemUpdate, 0xe62a)                                                                                            \
    X(terminal, 0xeb8e)                                                                                                \
    X(tune, 0xe429)                                                                                                    \
    X(update, 0xe923)                                                                                                  \
    X(volumeUp, 0xe050)                                                                                                \
    X(close, 0xe5cd)

enum class Icon : char16_t {
#define SONALYN_ICON_VALUE(name, code) name = code,
    SONALYN_ICONS(SONALYN_ICON_VALUE)
#undef SONALYN_ICON_VALUE
};

inline constexpr Icon allIcons[] = {
#define SONALYN_ICON_ITEM(name, code) Icon::name,
    SONALYN_ICONS(SONALYN_ICON_ITEM)
#undef SONALYN_ICON_ITEM
};

class Icons final
{
public:
    // Reads every glyph's outline from the two fonts once; true when each
    // has one. Safe from any thread: a second caller waits for the first.
    static bool load();
    // The glyph's outline, one pixel per unit at 24 px, its baseline at 0.
    static const QPainterPath &outline(Icon icon, bool outlined = false);
    // Draws the glyph `size` pixels square, centred in `rect`. Outlines are
    // filled, not set as text: one read serves every size, where text made
    // a font engine for each.
    static void paint(QPainter &painter, const QRectF &rect, Icon icon, int size, const QColor &color,
                      bool outlined = false);
    // The glyph as an icon painted, whenever it is drawn, in the current
    // colour of `role` (muted when disabled): a theme change recolours it.
    static QIcon icon(Icon icon, ColorRole role, bool outlined = false);
    // The same, in the colour of text on the accent (a filled button's label).
    static QIcon onAccentIcon(Icon icon);
    // The same, in one colour whatever the theme.
    static QIcon fixedIcon(Icon icon, const QColor &color);
};
