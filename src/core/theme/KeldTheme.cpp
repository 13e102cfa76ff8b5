#include "core/theme/KeldTheme.h"

#include "core/theme/Contrast.h"

#include <QFontDatabase>

#include <cmath>

namespace {

QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString rgba(const QColor &c, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

} // namespace

const char *KeldTheme::textStyleName(Text text)
{
    static constexpr const char *names[] = {"titleLarge", "titleMedium", "titleSmall",  "bodyLarge", "bodyMedium",
                                            "bodySmall",  "labelLarge",  "labelMedium", "labelSmall"};
    return names[size_t(text)];
}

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
        {22, c[ColorRole::text], 700},  // title large
        {16, c[ColorRole::text], 600},  // title medium
        {14, c[ColorRole::text], 400},  // title small
        {16, c[ColorRole::text], 400},  // body large
        {14, c[ColorRole::text], 400},  // body medium
        {12, c[ColorRole::muted], 400}, // body small
        {14, c[ColorRole::text], 400},  // label large
        {12, c[ColorRole::muted], 400}, // label medium
        {11, c[ColorRole::muted], 400}, // label small
    }};
    theme.extension = c;
    const QColor accent = Contrast::reaching(c[ColorRole::accent], theme.cardColor, KeldTheme::NonTextContrast);
    const QColor outline = Contrast::reaching(c[ColorRole::muted], theme.cardColor, KeldTheme::NonTextContrast);
    theme.controls = {accent, Contrast::blackOrWhiteOn(accent), outline, accent, outline};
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
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c[ColorRole::muted] : c[ColorRole::text];
        p.setColor(group, QPalette::Window, pageBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c[ColorRole::surface]);
        p.setColor(group, QPalette::AlternateBase, pageBackground);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, c[ColorRole::muted]);
        p.setColor(group, QPalette::Button, c[ColorRole::surface]);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, scheme.error);
        p.setColor(group, QPalette::Highlight, scheme.primary);
        p.setColor(group, QPalette::HighlightedText, scheme.onPrimary);
        p.setColor(group, QPalette::Link, c[ColorRole::accent]);
        p.setColor(group, QPalette::LinkVisited, c[ColorRole::accent]);
        p.setColor(group, QPalette::ToolTipBase, c[ColorRole::surface]);
        p.setColor(group, QPalette::ToolTipText, c[ColorRole::text]);
        p.setColor(group, QPalette::Light, dark ? c[ColorRole::border].lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, c[ColorRole::border]);
        p.setColor(group, QPalette::Mid, c[ColorRole::border]);
        p.setColor(group, QPalette::Dark, c[ColorRole::border].darker(130));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 80));
    }
    return p;
}

QString KeldTheme::styleSheet(double textScale) const
{
    const KeldThemeExtension &c = extension;
    auto px = [textScale](int size) -> QString {
        return QString::number(std::max(1L, std::lround(size * textScale))) + QStringLiteral("px");
    };
    const QString role = QLatin1String(RoleProperty);

    QString css;
    css += QStringLiteral("QWidget { font-size: %1; }\n").arg(px(textStyle(Text::bodyMedium).pixelSize));
    // Page top bar, cards and dividers.
    css += QStringLiteral("[%1=\"topBar\"] { background: %2; color: %3; }\n")
               .arg(role, hex(c[ColorRole::background]), hex(c[ColorRole::text]));
    css += QStringLiteral("QFrame[%1=\"card\"] { background: %2; border: 1px solid %3; border-radius: 8px; }\n")
               .arg(role, hex(cardColor), hex(c[ColorRole::border]));
    // Dividers: a line between two stacked parts, and one between two side by side.
    css += QStringLiteral("QFrame[%1=\"divider\"] { background: %2; border: none; max-height: 1px; min-height: 1px; }\n"
                          "QFrame[%1=\"verticalDivider\"] { background: %2; border: none; max-width: 1px; "
                          "min-width: 1px; }\n")
               .arg(role, hex(dividerColor));
    // Buttons.
    css += QStringLiteral(
               "QPushButton[%1=\"filled\"], QToolButton[%1=\"filled\"] { background: %2; color: %3; border: none; "
               "border-radius: 6px; padding: 8px 16px; }\n")
               .arg(role, hex(scheme.primary), hex(scheme.onPrimary));
    css += QStringLiteral(
               "QPushButton[%1=\"outlined\"], QToolButton[%1=\"outlined\"] { background: transparent; color: %2; "
               "border: 1px solid %3; border-radius: 6px; padding: 8px 16px; }\n")
               .arg(role, hex(c[ColorRole::accent]), hex(c[ColorRole::border]));
    // An outlined button that stays pressed (Show Level) is tinted while it is on.
    css += QStringLiteral("QPushButton[%1=\"outlined\"]:checked { background: %2; }\n")
               .arg(role, rgba(c[ColorRole::accent], 0.18));
    css += QStringLiteral("QPushButton[%1=\"text\"], QToolButton[%1=\"text\"] { background: transparent; color: %2; "
                          "border: none; padding: 8px 12px; }\n")
               .arg(role, hex(c[ColorRole::accent]));
    // Outlined and filled buttons in the danger colour (destructive actions).
    css += QStringLiteral("QPushButton[%1=\"outlined\"][keldTone=\"danger\"] { color: %2; border-color: %2; }\n"
                          "QPushButton[%1=\"outlined\"][keldTone=\"accent\"] { color: %3; border-color: %3; }\n"
                          "QPushButton[%1=\"filled\"][keldTone=\"danger\"] { background: %2; color: white; }\n")
               .arg(role, hex(c[ColorRole::danger]), hex(c[ColorRole::accent]));
    // The segmented selector: one row of joined buttons, the chosen one tinted.
    css += QStringLiteral("QPushButton[%1=\"segment\"] { background: transparent; color: %2; border: 1px solid %3; "
                          "padding: 8px 14px; }\n"
                          "QPushButton[%1=\"segment\"]:checked { background: %4; color: %5; }\n")
               .arg(role, hex(c[ColorRole::text]), hex(c[ColorRole::border]), rgba(c[ColorRole::accent], 0.25),
                    hex(c[ColorRole::text]));
    // Sliders: a handle in the (contrast-adjusted) accent, ringed by the
    // surface so it stands apart from the groove; the groove is filled up to it.
    css += QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }\n"
                          "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }\n"
                          "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -8px 0; border-radius: 9px; "
                          "background: %2; border: 2px solid %3; }\n")
               .arg(hex(controls.groove), hex(controls.handle), hex(cardColor));
    // Input fields: the focused outline is the accent, 2 wide.
    css += QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 7px 10px; }\n"
               "QLineEdit:focus { border: 2px solid %4; padding: 6px 9px; }\n")
               .arg(hex(c[ColorRole::surface]), hex(c[ColorRole::text]), hex(c[ColorRole::border]),
                    hex(c[ColorRole::accent]));
    // Tab bar.
    css += QStringLiteral("QTabBar::tab { color: %1; background: transparent; padding: 8px 12px; border: none; }\n"
                          "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n")
               .arg(hex(c[ColorRole::muted]), hex(c[ColorRole::accent]));
    // Dialogs and tooltips.
    css += QStringLiteral(
               "QDialog, QFrame[%1=\"dialog\"] { background: %2; border: 1px solid %3; border-radius: 12px; }\n")
               .arg(role, hex(c[ColorRole::surface]), hex(c[ColorRole::border]));
    css += QStringLiteral(
               "QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; font-size: %4; }\n")
               .arg(hex(c[ColorRole::surface]), hex(c[ColorRole::text]), hex(c[ColorRole::border]), px(12));
    // Scroll bars: thumb muted at 40 %, track border at 20 %.
    css +=
        QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }\n"
                       "QScrollBar:horizontal { background: %1; height: 10px; margin: 0; border: none; }\n"
                       "QScrollBar::handle { background: %2; border-radius: 4px; min-height: 24px; min-width: 24px; }\n"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
            .arg(rgba(c[ColorRole::border], 0.2), rgba(c[ColorRole::muted], 0.4));
    // Text styles.
    const QString textProperty = QLatin1String(TextProperty);
    for (int i = 0; i < TextStyleCount; ++i) {
        const TextStyle &style = textStyles[size_t(i)];
        css += QStringLiteral("[%1=\"%2\"] { font-size: %3; font-weight: %4; color: %5; }\n")
                   .arg(textProperty, QLatin1String(textStyleName(Text(i))), px(style.pixelSize))
                   .arg(style.weight)
                   .arg(hex(style.color));
    }
    // Text coloured by role, after the text styles so that it wins over them.
    const QString colorProperty = QLatin1String(ColorProperty);
    for (const ColorRoleName &r : colorRoles)
        css += QStringLiteral("[%1=\"%2\"] { color: %3; }\n").arg(colorProperty, QLatin1String(r.name), hex(c[r.role]));
    // Sizes outside the text styles, still scaled with them.
    for (int size : {11, 12, 13, 14, 15, 16, 18, 20, 24, 28})
        css += QStringLiteral("[keldSize=\"%1\"] { font-size: %2; }\n").arg(size).arg(px(size));
    // Menus and a drop-down's list open over the window: they keep the
    // system's text size, whatever the window's scale.
    css += QStringLiteral("QMenu, QComboBoxPrivateContainer, QComboBoxPrivateContainer QAbstractItemView "
                          "{ font-size: %1px; }\n")
               .arg(textStyle(Text::bodyMedium).pixelSize);
    css += QStringLiteral("[keldWeight=\"semibold\"] { font-weight: 600; }\n");
    css += QStringLiteral("[keldWeight=\"bold\"] { font-weight: 700; }\n");
    // The small rounded badge on the accent's pale tint.
    css += QStringLiteral("QLabel[%1=\"badge\"] { color: %2; background: %3; border-radius: 8px; padding: 2px 8px; "
                          "font-weight: 600; font-size: %4; }\n")
               .arg(role, hex(c[ColorRole::accent]), rgba(c[ColorRole::accent], 0.15),
                    px(textStyle(Text::labelMedium).pixelSize));
    css += QStringLiteral("[%1=\"surface\"] { background: %2; }\n").arg(role, hex(c[ColorRole::surface]));
    return css;
}
