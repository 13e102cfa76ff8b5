/*
 * Measures how readable each colour set of the theme catalogue is and writes the results as one
 * Markdown page. measureAll walks the families and variants; for each, measure builds the theme
 * the window would use and takes three rows of ratios from it: the set's own colours, the colours
 * text is drawn in, and the parts of controls. markdown works from that one list and builds the
 * themes again only to find the text colours that were moved. Enums, headings and ratios are
 * matched by position alone, so a new pairing needs the same place in each. Nothing is kept
 * between calls.
 */
#include "core/theme/ContrastReport.h"

#include "core/theme/Contrast.h"
#include "core/theme/KeldTheme.h"

#include <algorithm>
#include <cmath>

namespace {

using ContrastReport::AaaRatio;
using ContrastReport::AaRatio;
using ContrastReport::ControlPairingCount;
using ContrastReport::PairingCount;
using ContrastReport::SetContrast;

// Column headings in the order of the Pairing enum, which is also the order in which measure fills
// `ratios` and `drawnRatios`. A name too many does not compile, but one too few leaves a null
// pointer and so an empty heading.
constexpr std::array<const char *, PairingCount> pairingNames{
    "Text on background", "Text on surface", "Muted on surface", "Accent on background", "On-primary on accent"};
// In the order of ControlPairing and of the third list in measure.
constexpr std::array<const char *, ControlPairingCount> controlPairingNames{
    "Switch track (on) on surface", "Switch thumb (on) on track", "Switch outline and thumb (off) on surface",
    "Slider handle on surface", "Slider groove on surface"};

QString variantName(ThemeVariant variant)
{
    // Only this variant's wording is set here, as it is to read in a sentence; tables and set
    // names both come through here, so they agree.
    return variant == ThemeVariant::highContrast ? QStringLiteral("high contrast") : toText(variant);
}

QString setName(const SetContrast &set)
{
    return set.family->name() + QLatin1Char(' ') + variantName(set.variant);
}

// Cut, not rounded: a pair at 4.497 must not read as 4.50. The small margin
// keeps a float a hair under an exact figure (21 for black on white) whole.
QString figure(double ratio)
{
    // For example, 4.497 becomes 449.7, is floored to 449 and printed as 4.49; 20.99999999 becomes
    // 2099.999999, which the margin lifts to 2100 and so to 21.00. QString::number uses the C
    // locale, so the decimal sign is a point on every system.
    return QString::number(std::floor(ratio * 100.0 + 1e-6) / 100.0, 'f', 2);
}

QString cell(double ratio)
{
    // The mark depends on the full ratio, not on the cut text: 4.497 gives 4.49 with the mark,
    // exactly 4.5 gives 4.50 without it.
    return ratio < AaRatio ? QStringLiteral("**%1 ⚠**").arg(figure(ratio)) : figure(ratio);
}

bool allReach(const std::array<double, PairingCount> &ratios, double floor)
{
    // A ratio equal to the floor passes, in line with cell, which flags only what lies below.
    return std::all_of(ratios.begin(), ratios.end(), [floor](double r) { return r >= floor; });
}

// The member pointer picks which row of each set is shown, so the own and the drawn ratios share
// one layout. `controlRatios` has the same type while both counts are 5 and would compile here
// too, but under the wrong headings.
QString ratioTable(const QList<SetContrast> &sets, std::array<double, PairingCount> SetContrast::*ratios)
{
    QString md = QStringLiteral("| Family | Variant |");
    for (const char *name : pairingNames)
        md += QLatin1Char(' ') + QString::fromUtf8(name) + QStringLiteral(" |");
    // Two plain columns for family and variant, then one right-aligned column per pairing; the
    // number of columns has to equal that of the heading row for Markdown to see a table.
    md += QStringLiteral("\n|---|---|");
    for (int i = 0; i < PairingCount; ++i)
        md += QStringLiteral("---:|");
    md += QLatin1Char('\n');
    for (const SetContrast &set : sets) {
        md += QStringLiteral("| %1 | %2 |").arg(set.family->name(), variantName(set.variant));
        for (double ratio : set.*ratios)
            md += QLatin1Char(' ') + cell(ratio) + QStringLiteral(" |");
        md += QLatin1Char('\n');
    }
    return md;
}

// Each text colour of a set that is not the set's own, as a table row.
QStringList changedTextColours(const SetContrast &set)
{
    // The last argument only changes the font family, so the colours are the same as those measure
    // sees.
    const KeldTheme theme = buildKeldTheme(*set.family, set.variant, false);
    const KeldThemeExtension &c = theme.extension;
    const KeldTheme::TextColours &t = theme.textColours;
    const QString name = QStringLiteral("| %1 | %2 |").arg(set.family->name(), variantName(set.variant));
    // Both colours are measured against the same `on`, so the two figures in a row can be compared
    // directly. `on` has to be opaque, since the luminance of a background ignores its alpha.
    auto row = [&](const QString &what, const QColor &own, const QColor &drawn, const QColor &on) -> QString {
        return name + QStringLiteral(" %1 | %2 (%3) | %4 (%5) |")
                          .arg(what, own.name(QColor::HexRgb).toUpper(), figure(Contrast::ratio(own, on)),
                               drawn.name(QColor::HexRgb).toUpper(), figure(Contrast::ratio(drawn, on)));
    };
    QStringList rows;
    // The background, surface and border roles are copied unchanged into the text colours, so they
    // give no row. The others are fitted to the page and the card, but the figure is for the page
    // alone: a colour moved for the card's sake may show 4.5 or more in its own colour already.
    for (const ColorRoleName &role : colorRoles)
        if (t[role.role] != c[role.role])
            rows << row(QStringLiteral("`%1` text, on the page").arg(QLatin1String(role.name)), c[role.role],
                        t[role.role], theme.pageBackground);
    // The tint is composited over the card first because ratio ignores the background's alpha:
    // measured against the bare tint, the accent would meet its own luminance and come out at
    // 1.00. Of the two tints this colour is fitted to, 0.15 and 0.18, the stronger is shown.
    if (t.onAccentTint != c[ColorRole::accent]) {
        QColor tint = c[ColorRole::accent];
        tint.setAlphaF(float(KeldTheme::CheckedTint));
        rows << row(QStringLiteral("`accent` text on its tint (a badge, a button that is on)"), c[ColorRole::accent],
                    t.onAccentTint, Contrast::composite(tint, theme.cardColor));
    }
    // The on-primary colour is itself black or white, so a label that differs from it is the other
    // of the two.
    if (t.onAccent != theme.scheme.onPrimary)
        rows << row(QStringLiteral("a filled button's label, on `accent`"), theme.scheme.onPrimary, t.onAccent,
                    c[ColorRole::accent]);
    // White is the label colour that buildKeldTheme tries first on `danger`, so a row here means
    // the label is drawn in black.
    if (t.onDanger != QColor(Qt::white))
        rows << row(QStringLiteral("a danger button's label, on `danger`"), QColor(Qt::white), t.onDanger,
                    c[ColorRole::danger]);
    return rows;
}

QString nameList(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

} // namespace

SetContrast ContrastReport::measure(const ThemeFamily &family, ThemeVariant variant)
{
    // The three braced lists below fill SetContrast by position: own colours, drawn colours,
    // control parts. The first two use the same backgrounds in the same order and differ only in
    // the text colour, which is what makes the page's two tables comparable. The result keeps the
    // address of `family`, so the family must outlive it.
    const KeldTheme theme = buildKeldTheme(family, variant, false);
    const KeldThemeExtension &c = theme.extension;
    const KeldTheme::TextColours &t = theme.textColours;
    return {
        &family,
        variant,
        {Contrast::ratio(c[ColorRole::text], theme.pageBackground),
         Contrast::ratio(c[ColorRole::text], theme.cardColor), Contrast::ratio(c[ColorRole::muted], theme.cardColor),
         Contrast::ratio(c[ColorRole::accent], theme.pageBackground),
         Contrast::ratio(theme.scheme.onPrimary, theme.scheme.primary)},
        {Contrast::ratio(t[ColorRole::text], theme.pageBackground),
         Contrast::ratio(t[ColorRole::text], theme.cardColor), Contrast::ratio(t[ColorRole::muted], theme.cardColor),
         Contrast::ratio(t[ColorRole::accent], theme.pageBackground),
         Contrast::ratio(t.onAccent, theme.scheme.primary)},
        {Contrast::ratio(theme.controls.trackOn, theme.cardColor),
         Contrast::ratio(theme.controls.thumbOn, theme.controls.trackOn),
         Contrast::ratio(theme.controls.outline, theme.cardColor),
         Contrast::ratio(theme.controls.handle, theme.cardColor),
         Contrast::ratio(theme.controls.groove, theme.cardColor)}};
}

QList<SetContrast> ContrastReport::measureAll()
{
    QList<SetContrast> sets;
    // Taken by reference on purpose: measure stores the address, and a copy made per turn of the
    // loop would be gone before the list is read.
    for (const ThemeFamily &family : themeFamilies)
        for (ThemeVariant variant : themeVariants)
            sets << measure(family, variant);
    return sets;
}

bool ContrastReport::isHighContrast(const ThemeFamily &family, ThemeVariant variant)
{
    // Either test is enough, and a set that meets both still counts once in the page's total.
    return variant == ThemeVariant::highContrast || family.id() == QLatin1String("high-contrast");
}

QString ContrastReport::markdown()
{
    // Measured once, so both ratio tables, the control table and the closing lists describe the
    // same figures in the same order.
    const QList<SetContrast> sets = measureAll();
    QString md;
    // Only the number of sets is filled in. The 4.5 and 7 in the prose are plain text, not AaRatio
    // and AaaRatio, so a change to those constants has to be made here as well.
    md += QStringLiteral("# Accessibility: contrast\n"
                         "\n"
                         "How readable the text of each colour set is: the WCAG 2.x contrast ratio of the\n"
                         "five pairings the window draws most of its text with, for all %1 sets. A ratio\n"
                         "runs from 1:1 (text in its background's colour) to 21:1 (black on white).\n"
                         "4.5:1 is level AA for body text and 7:1 level AAA; large text (18 pt, or 14 pt\n"
                         "bold) needs 3:1 and 4.5:1. A pair below 4.5:1 is marked **like this ⚠**.\n"
                         "Figures are cut, not rounded, to two decimals, so 4.50 does reach 4.5:1.\n"
                         "\n"
                         "This page is there to help pick a set. It is written by\n"
                         "`build/tools/contrast_report docs/accessibility.md` from the catalogue itself\n"
                         "(see the README), and a test fails when it no longer matches the catalogue.\n"
                         "\n")
              .arg(sets.size());

    // The 4.58 is the worst case for black or white: at a luminance of about 0.179 both give the
    // same ratio, 1.05 / 0.229 = 0.229 / 0.05 = 4.58, and on any other background one of them does
    // better.
    md += QStringLiteral(
              "## The pairings\n"
              "\n"
              "Each pairing is measured on the colours the window is styled with:\n"
              "\n"
              "| Pairing | Text colour | Drawn on | Where |\n"
              "|---|---|---|---|\n"
              "| Text on background | `text` | `background` (the page) | page text, top bar, an update's notes |\n"
              "| Text on surface | `text` | `surface` (cards) | device names, fields, dialogs, message bars, tooltips "
              "|\n"
              "| Muted on surface | `muted` | `surface` | secondary lines on cards (system name, device id), small "
              "labels, placeholders |\n"
              "| Accent on background | `accent` | `background` | outlined and text buttons, links, the chosen tab |\n"
              "| On-primary on accent | black in dark and high-contrast variants, white in light ones | `accent` | the "
              "label of a filled button |\n"
              "\n"
              "A message bar in the danger or success colour has its text in black or\n"
              "white, whichever stands out more: 4.58:1 at the least.\n"
              "\n"
              "Every colour of the catalogue is opaque, so each is measured as it is (one\n"
              "drawn with transparency would be measured over what it is drawn on).\n"
              "\n"
              "The high-contrast sets are the high-contrast variant of every family and the\n"
              "dark and light variants of the High Contrast family (%1 sets). Their text on\n"
              "background is held to 7:1 or more by a test.\n"
              "\n")
              .arg(std::count_if(sets.begin(), sets.end(),
                                 [](const SetContrast &set) { return isHighContrast(*set.family, set.variant); }));

    md += QStringLiteral("## Ratios in the sets' own colours\n\n") + ratioTable(sets, &SetContrast::ratios);

    // One flat list of rows for all sets; its length is the number of colours changed.
    QStringList changes;
    for (const SetContrast &set : sets)
        changes << changedTextColours(set);
    // Counts sets, not rows: a set with three changed colours adds 3 to `changes` but 1 here.
    qsizetype changedSets = 0;
    for (const SetContrast &set : sets)
        changedSets += changedTextColours(set).isEmpty() ? 0 : 1;
    md += QStringLiteral("\n## Ratios as the window draws the text\n"
                         "\n"
                         "Where a set's own colour falls short of 4.5:1 as text, the window draws text\n"
                         "of that role in the colour moved toward black or white until it reaches 4.5:1\n"
                         "on the page and on a card (the text role's also on the chosen segment). Accent\n"
                         "text on the accent's own tint (a badge, an outlined button that is on) is moved\n"
                         "likewise until it reads there.\n"
                         "A filled button's label that falls short is drawn in black or white instead,\n"
                         "whichever stands out more. Everything that is not text (fills, outlines,\n"
                         "icons, switches) keeps the set's own colours. So every pair reaches 4.5:1; a\n"
                         "test measures every text of the devices and settings pages, in every set,\n"
                         "from the drawn pixels.\n"
                         "\n") +
          ratioTable(sets, &SetContrast::drawnRatios);
    // The arguments go in by number, colours first and then sets. They are applied to this text
    // alone, before the rows are added.
    md += QStringLiteral("\n## Text drawn in another colour than the set's own\n"
                         "\n"
                         "%1 colours in %2 sets; each with its contrast on the page (a label on what it\n"
                         "is drawn on).\n"
                         "\n"
                         "| Family | Variant | Text | Set's colour | Drawn in |\n"
                         "|---|---|---|---|---|\n")
              .arg(changes.size())
              .arg(changedSets);
    md += changes.join(QLatin1Char('\n')) + QLatin1Char('\n');

    // Each set lands in exactly one list, judged by the weakest of its five drawn ratios: 7.2 goes
    // to `aaa`, 5.1 to `aa`, 4.3 to `below`. The stricter level has to be tested first, as a set
    // that reaches 7 also reaches 4.5.
    QStringList aaa, aa, below;
    int flagged = 0;
    for (const SetContrast &set : sets) {
        if (allReach(set.drawnRatios, AaaRatio)) {
            aaa << setName(set);
        } else if (allReach(set.drawnRatios, AaRatio)) {
            aa << setName(set);
        } else {
            QStringList pairs;
            for (int i = 0; i < PairingCount; ++i)
                if (set.drawnRatios[size_t(i)] < AaRatio)
                    pairs << QString::fromUtf8(pairingNames[size_t(i)]).toLower();
            // `flagged` counts pairs while `below` gets one entry per set, so a set with two weak
            // pairs adds 2 and 1.
            flagged += int(pairs.size());
            below << QStringLiteral("%1 (%2)").arg(setName(set), pairs.join(QStringLiteral(", ")));
        }
    }
    md += QStringLiteral("\n## Switches and sliders\n"
                         "\n"
                         "The parts of a control are not text: WCAG 1.4.11 asks 3:1 of each against what\n"
                         "lies next to it. A switch that is on has a track in the accent colour and a\n"
                         "black or white thumb (whichever stands out more); one that is off has an\n"
                         "outline and a thumb in the muted colour on the card's surface. A slider's\n"
                         "handle is the accent colour, ringed by the surface, on a groove in the muted\n"
                         "colour. Where the set's own colour falls short of 3:1 on the surface, it is\n"
                         "moved toward black or white until it reaches it, so every set does; a test\n"
                         "checks the drawn pixels of each.\n"
                         "\n| Family | Variant |");
    for (const char *name : controlPairingNames)
        md += QLatin1Char(' ') + QString::fromUtf8(name) + QStringLiteral(" |");
    md += QStringLiteral("\n|---|---|");
    for (int i = 0; i < ControlPairingCount; ++i)
        md += QStringLiteral("---:|");
    md += QLatin1Char('\n');
    for (const SetContrast &set : sets) {
        md += QStringLiteral("| %1 | %2 |").arg(set.family->name(), variantName(set.variant));
        // Control parts are held to 3:1, so cell, which marks everything under 4.5, can't be used:
        // a handle at 3.20 is fine here. The first and fourth columns show equal figures, as do
        // the third and fifth, because buildKeldTheme gives track and handle one colour, and
        // outline and groove another.
        for (double ratio : set.controlRatios)
            md += QLatin1Char(' ') + (ratio < 3.0 ? QStringLiteral("**%1 ⚠**").arg(figure(ratio)) : figure(ratio)) +
                  QStringLiteral(" |");
        md += QLatin1Char('\n');
    }

    // These lists go by the drawn ratios, not the set's own, so a set whose own colours fall short
    // can still be listed as AA or AAA. An empty list reads "none".
    md += QStringLiteral("\n## Which sets to pick\n\nAs the window draws the text:\n\n");
    md += QStringLiteral("- All five pairs at 7:1 or more (AAA): %1.\n").arg(nameList(aaa));
    md += QStringLiteral("- All five at 4.5:1 or more (AA), some under 7:1: %1.\n").arg(nameList(aa));
    md += QStringLiteral("- At least one pair under 4.5:1 (%1 pairs in %2 sets): %3.\n")
              .arg(flagged)
              .arg(below.size())
              .arg(nameList(below));
    return md;
}
