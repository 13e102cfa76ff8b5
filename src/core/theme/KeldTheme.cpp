#include "core/theme/KeldTheme.h"

#include "core/theme/Contrast.h"

#include <QFontDatabase>
#include <QList>

#include <cmath>

namespace {

// `colour`, moved as far toward black or white as it takes to read on each of
// `behind`. What text lies on in one set is all light or all dark, so each
// step goes the same way and none undoes another; the second pass is there
// for a step that one background needed after another had been met.
QColor readableOnAll(QColor colour, const QList<QColor> &behind)
{
    for (int pass = 0; pass < 2; ++pass)
        for (const QColor &background : behind)
            colour = Contrast::reaching(colour, background, KeldTheme::TextContrast);
    return colour;
}

// `preferred` on `background` where it reads, otherwise black or white,
// whichever stands out more (4.58:1 at the least).
QColor labelOn(const QColor &preferred, const QColor &background)
{
    return Contrast::ratio(preferred, background) >= KeldTheme::TextContrast ? preferred
                                                                             : Contrast::blackOrWhiteOn(background);
}

KeldTheme::TextColours textColoursOf(const KeldTheme &theme)
{
    const KeldThemeExtension &c = theme.extension;
    // The accent's tint over a card, at 8 bits a channel as the painter draws
    // it; it may round either way, so both ends count.
    auto tint = [&](double strength) {
        QColor accent = c[ColorRole::accent];
        accent.setAlpha(int(std::lround(strength * 255)));
        const QColor exact = Contrast::composite(accent, theme.cardColor);
        auto rounded = [&](double (*round)(double)) {
            return QColor(int(round(exact.redF() * 255)), int(round(exact.greenF() * 255)),
                          int(round(exact.blueF() * 255)));
        };
        return QList<QColor>{rounded(std::floor), rounded(std::ceil)};
    };
    const QList<QColor> plain{theme.pageBackground, theme.cardColor};
    KeldTheme::TextColours text;
    for (const ColorRoleName &role : colorRoles) {
        const ColorRole r = role.role;
        const bool ground = r == ColorRole::background || r == ColorRole::surface || r == ColorRole::border;
        text.roles[size_t(r)] = ground                 ? QColor(c[r])
                                : r == ColorRole::text ? readableOnAll(c[r], plain + tint(KeldTheme::ChosenSegmentTint))
                                                       : readableOnAll(c[r], plain);
    }
    text.onAccentTint = readableOnAll(c[ColorRole::accent], tint(KeldTheme::BadgeTint) + tint(KeldTheme::CheckedTint));
    text.onAccent = labelOn(theme.scheme.onPrimary, c[ColorRole::accent]);
    text.onDanger = labelOn(QColor(Qt::white), c[ColorRole::danger]);
    return text;
}

} // namespace

KeldTheme buildKeldTheme(const ThemeFamily &family, ThemeVariant variant, bool dyslexiaFont)
{
    const int position = int(variant);
    const KeldColors &set = position >= 2 ? family.highContrast : position == 1 ? family.light : family.dark;
    const KeldThemeExtension c = KeldThemeExtension::fromColors(set);

    KeldTheme theme;
    theme.dark = variant != ThemeVariant::light;
    const QColor onPrimary = theme.dark ? QColor(Qt::black) : QColor(Qt::white);
    theme.scheme = {theme.dark,          c[ColorRole::accent],  onPrimary,
                    c[ColorRole::muted], c[ColorRole::text],    c[ColorRole::danger],
                    QColor(Qt::white),   c[ColorRole::surface], c[ColorRole::text]};
    theme.pageBackground = c[ColorRole::background];
    theme.dividerColor = c[ColorRole::border];
    theme.cardColor = c[ColorRole::surface];
    theme.fontFamily = dyslexiaFont ? std::optional<QString>(QStringLiteral("Atkinson Hyperlegible")) : set.font();
    // Sizes are the toolkit defaults we fix, in logical pixels.
    theme.textStyles = {{
        {22, c[ColorRole::text], 700, ColorRole::text},   // title large
        {16, c[ColorRole::text], 600, ColorRole::text},   // title medium
        {14, c[ColorRole::text], 400, ColorRole::text},   // title small
        {16, c[ColorRole::text], 400, ColorRole::text},   // body large
        {14, c[ColorRole::text], 400, ColorRole::text},   // body medium
        {12, c[ColorRole::muted], 400, ColorRole::muted}, // body small
        {14, c[ColorRole::text], 400, ColorRole::text},   // label large
        {12, c[ColorRole::muted], 400, ColorRole::muted}, // label medium
        {11, c[ColorRole::muted], 400, ColorRole::muted}, // label small
    }};
    theme.extension = c;
    const QColor accent = Contrast::reaching(c[ColorRole::accent], theme.cardColor, KeldTheme::NonTextContrast);
    const QColor outline = Contrast::reaching(c[ColorRole::muted], theme.cardColor, KeldTheme::NonTextContrast);
    theme.controls = {accent, Contrast::blackOrWhiteOn(accent), outline, accent, outline};
    theme.textColours = textColoursOf(theme);
    return theme;
}

QStringList KeldTheme::fontFamilies() const
{
    QStringList families;
    if (!fontFamily)
        return families;
    for (QString name : fontFamily->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        if (name.size() >= 2 && (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char('"')) &&
            name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            families << name;
    }
    return families;
}

QFont KeldTheme::font() const
{
    // The system's font, not QFont(): that is whatever the application was
    // last given, so a switch back from a font would keep it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QStringList families = fontFamilies();
    if (families.isEmpty())
        return font;
    font.setFamilies(families);
    if (families.contains(QLatin1String("monospace")) || families.contains(QLatin1String("ui-monospace")))
        font.setStyleHint(QFont::Monospace);
    return font;
}

QPalette KeldTheme::palette() const
{
    const KeldThemeExtension &c = extension;
    const TextColours &t = textColours;
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? t[ColorRole::muted] : t[ColorRole::text];
        p.setColor(group, QPalette::Window, pageBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c[ColorRole::surface]);
        p.setColor(group, QPalette::AlternateBase, pageBackground);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, t[ColorRole::muted]);
        p.setColor(group, QPalette::Button, c[ColorRole::surface]);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, scheme.error);
        p.setColor(group, QPalette::Highlight, scheme.primary);
        p.setColor(group, QPalette::HighlightedText, t.onAccent);
        p.setColor(group, QPalette::Link, t[ColorRole::accent]);
        p.setColor(group, QPalette::LinkVisited, t[ColorRole::accent]);
        p.setColor(group, QPalette::ToolTipBase, c[ColorRole::surface]);
        p.setColor(group, QPalette::ToolTipText, t[ColorRole::text]);
        p.setColor(group, QPalette::Light, dark ? c[ColorRole::border].lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, c[ColorRole::border]);
        p.setColor(group, QPalette::Mid, c[ColorRole::border]);
        p.setColor(group, QPalette::Dark, c[ColorRole::border].darker(130));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 80));
    }
    return p;
}
