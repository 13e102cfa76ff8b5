/*
 * Tests what the user sees of a theme: a KeldTheme is built from a family and a variant,
 * ThemeApplier::apply() puts it on a widget tree, and the tree is grabbed into an image whose
 * pixels are compared with the theme's colours. Where a colour sits in thin glyphs, it is read
 * from the widget's palette instead, and readability is judged by Contrast::ratio(). The order
 * matters: components, tones and text styles are set on the widgets before the theme is applied,
 * and the grab comes before palettes are trusted. Icons, font loading and scaled text sizes are
 * checked directly, without sampling a themed page.
 */
#include "ThemeSample.h"
#include "app/ThemeApplier.h"
#include "core/logging/LogService.h"
#include "core/theme/Contrast.h"
#include "core/theme/KeldTheme.h"
#include "core/theme/ThemeNotifier.h"
#include "services/UpdatePrompter.h"
#include "ui/screens/LogScreen.h"
#include "ui/widgets/BundledFonts.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ImportPreviewDialog.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/NavigationBar.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/UpdateDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes a point in image pixels. Widget coordinates can be passed as they are only while the grab
// has a device pixel ratio of 1; at 2, the widget's point (4, 4) would lie at (8, 8) in the image.
QRgb pixel(const QImage &image, QPoint at)
{
    // Forces alpha to 255, so that a result can be compared as a plain number with QColor::rgb(),
    // which is opaque as well. theRailsLabelsFitAtScale2() relies on this.
    return image.pixel(at) | 0xFF000000;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() before the others.
// A slot ending in _data() is not a test: it fills the table for the slot of the same name, which
// then runs once per row. The helpers above the slots are called by tests only.
class TstThemeRendering : public QObject
{
    Q_OBJECT

    // Renders the sample in `theme` and checks page, card and filled button.
    void checkRender(ThemeSample &sample, const ThemeFamily &family, ThemeVariant variant)
    {
        // The last argument chooses the font, as uiScaleReachesOnlyTheContent() shows; it plays no
        // part in the colours checked here.
        const KeldTheme theme = buildKeldTheme(family, variant, false);
        ThemeApplier::apply(theme, &sample, 1.0);
        sample.resize(360, 240);
        const QImage image = sample.grab().toImage();
        const QString where = QString(family.id()) + QLatin1Char('/') + toText(variant);
        // A failed check returns from this helper only, so everySetRendersItsColours() still goes
        // on to the next set. The point (4, 4) lies in the margin around the card.
        QCOMPARE(QColor(pixel(image, QPoint(4, 4))), theme.pageBackground);
        // geometry() is in the parent's coordinates. It can be used on the sample's image because
        // the card sits directly in the sample; for a nested widget, mapTo() is needed, as for the
        // button below.
        const QRect card = sample.card()->geometry();
        // Near the upper right corner, 12 pixels in from both edges, so the point is past the
        // border and clear of the card's contents.
        QVERIFY2(QColor(pixel(image, QPoint(card.right() - 12, card.top() + 12))) == theme.cardColor,
                 qPrintable(where));
        // The outline is one row at the very top of the card. It is sampled halfway along, away
        // from the corners.
        QVERIFY2(QColor(pixel(image, card.topLeft() + QPoint(card.width() / 2, 0))) ==
                     theme.extension[ColorRole::border],
                 qPrintable(where));
        auto *button = sample.findChild<QPushButton *>();
        // Three pixels in from the left edge at half height: inside the button's fill but left of
        // its label, so no glyph is hit.
        const QPoint inButton = button->mapTo(&sample, QPoint(3, button->height() / 2));
        QVERIFY2(QColor(pixel(image, inButton)) == theme.scheme.primary, qPrintable(where));
        checkControls(sample, image, theme, where);
    }

    // The switches' tracks and thumbs and the slider's handle, as drawn: each
    // stands out 3:1 or more from what lies next to it (WCAG 1.4.11).
    void checkControls(ThemeSample &sample, const QImage &image, const KeldTheme &theme, const QString &where)
    {
        // Maps a widget's own coordinates to the sample's, so it works at any depth of nesting as
        // long as the widget is a descendant of the sample.
        auto at = [&](QWidget *w, QPoint p) { return QColor(pixel(image, w->mapTo(&sample, p))); };
        // The QVERIFY2 inside returns from the lambda and not from checkControls(), so one weak
        // pair does not keep the others from being measured. The message carries the set, the two
        // colours and the ratio.
        auto reaches = [&](const QColor &a, const QColor &b, const char *what) {
            const double ratio = Contrast::ratio(a, b);
            QVERIFY2(ratio >= 3.0, qPrintable(where + QStringLiteral(": ") + QLatin1String(what) +
                                              QStringLiteral(" %1 on %2 is %3").arg(a.name(), b.name()).arg(ratio)));
        };
        const QColor card = theme.cardColor;
        // On: the track (left of the thumb) on the card, the thumb (its centre) on the track.
        Switch *on = sample.switchOn();
        const int middle = on->height() / 2;
        const QColor trackOn = at(on, QPoint(6, middle)), thumbOn = at(on, QPoint(on->width() - 12, middle));
        // Compared with the theme's exact colour before any ratio is taken: a point that missed
        // the track could otherwise still reach 3:1 by chance.
        QCOMPARE(trackOn, theme.controls.trackOn);
        reaches(trackOn, card, "switch track (on)");
        reaches(thumbOn, trackOn, "switch thumb (on)");
        // Off: the track's outline on the card; the thumb (its centre) on the track's inside.
        Switch *off = sample.switchOff();
        // The thumb is on the left when off, the mirror image of the on state, so it is sampled at
        // x = 11 instead of 12 from the right. The height `middle` comes from the other switch,
        // which requires both to be equally tall.
        const QColor outline = at(off, QPoint(off->width() / 2, 2)), thumbOff = at(off, QPoint(11, middle));
        const QColor inside = at(off, QPoint(off->width() - 12, middle));
        // The inside of an off track shows the card, which is why the thumb's ratio against
        // `inside` is also its ratio against the card.
        QCOMPARE(inside, card);
        reaches(outline, card, "switch outline (off)");
        reaches(thumbOff, inside, "switch thumb (off)");
        // An off thumb in the colour of the on track would mean the wrong state was sampled or
        // drawn. Where a set uses one colour for both the on track and the outline, equal colours
        // prove nothing, so the check lets them pass.
        QVERIFY2(thumbOff != trackOn || trackOn == theme.controls.outline, "the thumb is not where it should be");
        // The slider: its handle on the ring around it, the ring being the card; the groove on the card.
        QSlider *slider = sample.slider();
        // QSlider::initStyleOption() is protected, so the option is filled by hand. initFrom()
        // sets only what all widgets share, such as the rectangle and the state; without the range
        // and position, the style would place the handle for an empty range instead of the
        // slider's value.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QColor handleColour = at(slider, handle.center());
        QCOMPARE(handleColour, theme.controls.handle);
        reaches(handleColour, card, "slider handle");
        // Four pixels from the right end, where the groove is bare as long as the slider's value
        // keeps the handle away from its maximum.
        const QColor groove = at(slider, QPoint(slider->width() - 4, slider->height() / 2));
        reaches(groove, card, "slider groove");
    }

private slots:
    // Qt draws Fusion itself on every platform, so the sampled points do not depend on a native
    // style. It is set before any widget is created.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void bundledFontsLoad()
    {
        QVERIFY(BundledFonts::loadDyslexiaFont());
        // A successful load is not enough: the family has to be registered under the very name
        // that themes ask for, or Qt would quietly substitute another font.
        QVERIFY(QFontDatabase::families().contains(BundledFonts::dyslexiaFamily()));
    }

    // The icon fonts are cut to the glyphs in use: an icon added without
    // cutting them again would have no outline, and draw nothing.
    void everyIconHasItsOutline()
    {
        QVERIFY(Icons::load());
        // Glyph paths have y growing downwards from the baseline at 0, so a glyph standing on it
        // has negative y values, from -24 to 0.
        const QRectF grid(0, -24, 24, 24); // the design grid, above the baseline
        for (bool outlined : {false, true})
            for (Icon icon : allIcons) {
                const QRectF box = Icons::outline(icon, outlined).boundingRect();
                // A missing glyph gives an empty path and so an empty box. Half a unit is allowed
                // on each side for curves that overshoot: x may run from -0.5 to 24.5 and y from
                // -24.5 to 0.5. The message gives the icon's code point in hex and which of the
                // two forms failed.
                QVERIFY2(!box.isEmpty() && grid.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                         qPrintable(QStringLiteral("U+%1, %2").arg(quint32(icon), 4, 16).arg(outlined)));
            }
    }

    // One outline serves every size: the glyph lands centred in the rect and
    // scaled to the size asked for (the filled check circle is 20 of 24 wide).
    void iconsAreDrawnCentredAtEverySize()
    {
        for (int size : {16, 24, 48}) {
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is read, so all drawing has
                // been completed.
                QPainter painter(&image);
                Icons::paint(painter, QRectF(0, 0, 64, 64), Icon::checkCircle, size, Qt::red);
            }
            // Grows to the bounding box of the pixels that are more than half opaque. Faint
            // antialiased edges are left out, as they would widen the box by a pixel or so
            // depending on the size. Uniting with the initial null rectangle simply gives the
            // first pixel's rectangle.
            QRect painted;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 128)
                        painted |= QRect(x, y, 1, 1);
            // Integer division: 16 gives 320 / 24 = 13, 24 gives 20 and 48 gives 40. The tolerance
            // of one pixel covers both this truncation and the rounding of edges.
            const int expected = size * 20 / 24;
            QVERIFY2(std::abs(painted.width() - expected) <= 1 && std::abs(painted.height() - expected) <= 1,
                     qPrintable(QStringLiteral("%1 px: %2x%3").arg(size).arg(painted.width()).arg(painted.height())));
            // Compares the left margin with the right one; 63 is the last column. At size 24, a
            // centred box of 20 runs from 22 to 41, leaving 22 on either side.
            QVERIFY(std::abs(painted.left() - (63 - painted.right())) <= 1);
            QVERIFY(std::abs(painted.top() - (63 - painted.bottom())) <= 1);
        }
    }

    // Every set of every family, on one sample in turn: a switch leaves no
    // colour of the set before it behind.
    void everySetRendersItsColours()
    {
        ThemeSample sample(QStringLiteral("Sample"));
        for (const ThemeFamily &family : themeFamilies)
            for (ThemeVariant variant : themeVariants)
                checkRender(sample, family, variant);
    }

    // A button's component gives its label's colour, its box and its outline;
    // a danger button says so in all three.
    void buttonsTakeTheirComponentsColours()
    {
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        const KeldThemeExtension &c = theme.extension;
        // `none` is a default-constructed, invalid QColor. It marks the cases without an outline,
        // and the loop below skips the outline check for them.
        const QColor page = theme.pageBackground, none;
        using Keld::Component, Keld::Tone;
        struct Case
        {
            const char *what;
            Component component;
            Tone tone;
            QColor label, box, outline;
        };
        // The boxes given as `page` belong to buttons without a fill: the page's colour has to
        // show through. The order of the cases is also the order of `buttons`, which is indexed
        // alongside.
        const Case cases[] = {
            {"filled", Component::filledButton, Tone::plain, theme.scheme.onPrimary, theme.scheme.primary, none},
            // White on Dracula's #FF5555 is 3.3:1, short of what text needs.
            {"filled danger", Component::filledButton, Tone::danger, Qt::black, c[ColorRole::danger], none},
            {"outlined", Component::outlinedButton, Tone::plain, c[ColorRole::accent], page, c[ColorRole::border]},
            {"outlined danger", Component::outlinedButton, Tone::danger, c[ColorRole::danger], page,
             c[ColorRole::danger]},
            {"text", Component::textButton, Tone::plain, c[ColorRole::accent], page, none},
        };
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QList<QPushButton *> buttons;
        for (const Case &each : cases) {
            auto *button = new QPushButton(QStringLiteral("Clear All Custom Names"));
            Keld::setComponent(button, each.component);
            Keld::setTone(button, each.tone);
            // The buttons are created without a parent. Adding one to the layout hands it to
            // `window`, which is on the stack and deletes them all at the end.
            layout->addWidget(button);
            buttons << button;
        }
        ThemeApplier::apply(theme, &window, 1.0);
        // Grabbing a window that has not been shown also polishes its children and lays them out.
        // Both the palettes and the positions used in the loop below depend on that.
        const QImage image = window.grab().toImage();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const Case &each = cases[i];
            QPushButton *button = buttons[i];
            const QString what = QLatin1String(each.what);
            // Read from the palette because glyphs are thin and antialiased, and few of their
            // pixels would have the exact colour.
            QVERIFY2(button->palette().color(QPalette::ButtonText) == each.label, qPrintable(what));
            QVERIFY2(QColor(pixel(image, button->mapTo(&window, QPoint(3, button->height() / 2)))) == each.box,
                     qPrintable(what));
            if (each.outline.isValid())
                QVERIFY2(QColor(pixel(image, button->mapTo(&window, QPoint(button->width() / 2, 0)))) == each.outline,
                         qPrintable(what));
        }
    }

    // Text in the content scales; a dialog over the window keeps its size.
    void uiScaleReachesOnlyTheContent()
    {
        // The content and the dialog are both descendants of the window, but only the content is
        // passed to apply() as the part to scale. The two titles share a text style, so any
        // difference between them comes from the scale alone.
        QWidget window;
        auto *content = new QWidget(&window);
        auto *title = new QLabel(QStringLiteral("Audio Devices"), content);
        Keld::setTextStyle(title, KeldTheme::Text::titleLarge);
        auto *body = new QLabel(QStringLiteral("Body"), content);
        // A family of its own (the log's monospace) stays through scale and font switches.
        auto *log = new QLabel(QStringLiteral("[12:00:00.000] [INFO] [main] Sonalyn starting up"), content);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        log->setFont(mono);
        Keld::setTextSize(log, 11);
        // "monospace" is an alias on many systems. QFontInfo gives the family it resolves to,
        // which is the name the later checks will see.
        const QString monoFamily = QFontInfo(mono).family();
        ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, true), content, 1.25);
        QDialog dialog(&window);
        auto *dialogTitle = new QLabel(QStringLiteral("Clear All Custom Names?"), &dialog);
        Keld::setTextStyle(dialogTitle, KeldTheme::Text::titleLarge);
        window.show();
        dialog.show();
        // A style sheet's font reaches a widget when it is polished; before that, font() could
        // still return the old one.
        for (QWidget *w :
             {static_cast<QWidget *>(title), static_cast<QWidget *>(body), static_cast<QWidget *>(dialogTitle)})
            w->ensurePolished();
        // The products are 13.75, 27.5 and 17.5 for the log, the title and the body. Truncation
        // would give 13, 27 and 17, so these sizes also pin down the rounding.
        QCOMPARE(log->font().pixelSize(), 14); // 11 x 1.25, rounded
        QCOMPARE(QFontInfo(log->font()).family(), monoFamily);
        QCOMPARE(title->font().pixelSize(), 28); // 22 x 1.25, rounded
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(body->font().pixelSize(), 18); // 14 x 1.25, rounded
        QCOMPARE(dialogTitle->font().pixelSize(), 22);
        // QFontInfo names the family in use and not the one requested, so a silent fallback to
        // another font would fail here.
        QCOMPARE(QFontInfo(body->font()).family(), QStringLiteral("Atkinson Hyperlegible"));

        // Changes scale and font together. Half of 22 is 11, which also shows that sizes are
        // worked out from the style's own size: scaling the current 28 would give 14.
        ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, false), content, 0.5);
        title->ensurePolished();
        QCOMPARE(title->font().pixelSize(), 11);
        QVERIFY(QFontInfo(body->font()).family() != QStringLiteral("Atkinson Hyperlegible"));

        // Back to 1: the content follows the application's sheet again.
        ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, false), content, 1.0);
        title->ensurePolished();
        body->ensurePolished();
        // After 0.5 the title stood at 11 and has to return to its full 22; the log's own size and
        // family must come through the whole round as well.
        QCOMPARE(title->font().pixelSize(), 22);
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(body->font().pixelSize(), 14);
        QCOMPARE(log->font().pixelSize(), 11);
        QCOMPARE(QFontInfo(log->font()).family(), monoFamily);
    }

    // A drop-down's open list keeps the system's size at any scale, as menus
    // do: its entries are as tall at 2 as at 1.
    void aDropDownsListKeepsTheSystemSize()
    {
        // Returns the height of the first entry, or a negative number if the window (-1) or the
        // list (-2) did not appear in time. QVERIFY cannot be used inside, since it returns
        // without a value and this lambda returns an int. Each call builds a fresh window, so
        // nothing carries over between scales.
        const auto entryHeight = [](double scale) {
            QWidget window;
            auto *content = new QWidget(&window);
            auto *combo = new QComboBox(content);
            combo->addItems({QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("Hi-Con")});
            ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, false), content, scale);
            window.resize(400, 300);
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return -1;
            combo->showPopup();
            // The open list is a window of its own, outside the content's area, so it has to be
            // awaited separately.
            QAbstractItemView *list = combo->view();
            if (!QTest::qWaitFor([list] { return list->isVisible(); }))
                return -2;
            const int height = list->visualRect(list->model()->index(0, 0)).height();
            combo->hidePopup();
            return height;
        };
        const int atOne = entryHeight(1.0);
        // Rules out the negative codes first. Without it, two calls that both failed with -1 would
        // compare equal and the test would pass having measured nothing.
        QVERIFY(atOne > 0);
        QCOMPARE(entryHeight(2.0), atOne);
    }

    // At scale 2 every label of the rail is drawn whole: nothing of it
    // touches its button's sides, where a cut-off label would end.
    void theRailsLabelsFitAtScale2()
    {
        QWidget window;
        auto *content = new QWidget(&window);
        auto *layout = new QVBoxLayout(content);
        auto *rail = new NavigationBar(NavigationBar::Mode::rail,
                                       {{QStringLiteral("Devices"), Icon::speakerGroup},
                                        {QStringLiteral("Settings"), Icon::settings},
                                        {QStringLiteral("About"), Icon::info},
                                        {QStringLiteral("Log"), Icon::terminal}},
                                       0);
        layout->addWidget(rail);
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        ThemeApplier::apply(theme, content, 2.0);
        // The content has no layout above it that would size it, so it takes its preferred size
        // here, after the theme has been applied. Earlier, it would be measured with unscaled
        // labels and the result would say nothing about scale 2.
        content->adjustSize();
        window.resize(content->size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The rail lies on the theme's surface colour; a pixel that differs from it has been drawn
        // on.
        const QRgb background = QColor(theme.extension[ColorRole::surface]).rgb();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus(); // its ring runs along the sides
        const QImage image = rail->grab().toImage();
        for (int i = 0; i < 4; ++i) {
            QAbstractButton *button = rail->button(i);
            // Relative to the rail, the button's parent, and so valid in the rail's image without
            // mapping.
            const QRect at = button->geometry();
            const int labelTop = at.top() + 40; // under the icon's pill
            // The two outermost columns on each side. QRect's right() and bottom() are the last
            // pixels inside, hence no further offset and `<=` for the rows.
            for (const int x : {at.left(), at.left() + 1, at.right() - 1, at.right()})
                for (int y = labelTop; y <= at.bottom(); ++y)
                    QVERIFY2(pixel(image, QPoint(x, y)) == background,
                             qPrintable(QStringLiteral("%1: drawn at (%2, %3)").arg(button->text()).arg(x).arg(y)));
        }
    }
    // A message bar is painted in its colour role of the theme in effect,
    // switched while it is up; its text, action and cross read on it.
    void messageBarsFollowTheTheme_data()
    {
        // Enumerators travel through the table as int and are cast back in the test.
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("role");
        QTest::newRow("dracula dark") << "dracula" << int(ThemeVariant::dark) << int(ColorRole::surface);
        QTest::newRow("nord light") << "nord" << int(ThemeVariant::light) << int(ColorRole::surface);
        QTest::newRow("a failure, dracula dark") << "dracula" << int(ThemeVariant::dark) << int(ColorRole::danger);
        QTest::newRow("copied, nord light") << "nord" << int(ThemeVariant::light) << int(ColorRole::success);
        QTest::newRow("a failure, high contrast")
            << "high-contrast" << int(ThemeVariant::highContrast) << int(ColorRole::danger);
    }
    void messageBarsFollowTheTheme()
    {
        QFETCH(QString, family);
        QFETCH(int, variant);
        QFETCH(int, role);
        const KeldTheme theme = buildKeldTheme(*themeById(family), ThemeVariant(variant), false);
        // The starting theme differs from the tested one in both family and variant: nord starts
        // from dracula and the others from nord, while variant 1 starts from 0 and any other from
        // 1. The id from the table is dereferenced unchecked, so it has to be one that themeById()
        // knows.
        const ThemeFamily &other = family == QLatin1String("nord") ? draculaFamily() : *themeById(u"nord");
        const KeldTheme before = buildKeldTheme(other, ThemeVariant(variant == 1 ? 0 : 1), false);
        const QColor background = theme.extension[ColorRole(role)];
        // Had both themes the same colour for the role, a bar that ignored the switch would pass.
        QVERIFY(before.extension[ColorRole(role)] != background);
        QWidget place;
        place.resize(480, 200);
        ThemeApplier::apply(before, &place, 1.0);
        place.show();
        QVERIFY(QTest::qWaitForWindowExposed(&place));
        MessageBar::Options options;
        options.background = ColorRole(role);
        options.actionLabel = QStringLiteral("Download");
        options.persist = true;
        // Shown while the first theme is in effect; the second is applied afterwards, with the bar
        // already on screen. Swapping these steps would test only how a new bar is coloured.
        MessageBar *bar = MessageBar::show(&place, QStringLiteral("Update available: v2"), options);
        ThemeApplier::apply(theme, &place, 1.0);
        const QImage image = place.grab().toImage();
        QCOMPARE(QColor(pixel(image, bar->geometry().topLeft() + QPoint(6, bar->height() / 2))), background);
        const QColor text = bar->findChild<QLabel *>()->palette().color(QPalette::WindowText);
        // 4.5:1 is the WCAG minimum for text of normal size. The action and the cross below must
        // have the same colour as the text, so this ratio holds for them too.
        QVERIFY2(Contrast::ratio(text, background) >= 4.5,
                 qPrintable(text.name() + QStringLiteral(" on ") + background.name()));
        QCOMPARE(bar->actionButton()->palette().color(QPalette::ButtonText), text);
        QCOMPARE(bar->actionButton()->font().weight(), QFont::DemiBold);
        // The ratio of 1.0 keeps the pixmap at no more than 18 by 18 pixels on any screen.
        const QImage cross = bar->dismissButton()->icon().pixmap(QSize(18, 18), 1.0).toImage();
        // Finds the first fully opaque pixel, since half-covered ones carry a blended or rounded
        // colour. Both loops stop as soon as one is found. If the cross has none, the colour stays
        // invalid and the comparison fails.
        QColor crossColour;
        for (int y = 0; y < cross.height() && !crossColour.isValid(); ++y)
            for (int x = 0; x < cross.width() && !crossColour.isValid(); ++x)
                if (qAlpha(cross.pixel(x, y)) == 255)
                    crossColour = QColor(cross.pixel(x, y));
        QCOMPARE(crossColour, text);
    }

    // A link is underlined in the accent colour at the size asked for: a
    // line runs under the whole of its text.
    void aLinkIsUnderlined()
    {
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *link = new LinkLabel(QStringLiteral("nimbrel.com"));
        Keld::setTextSize(link, 13);
        layout->addWidget(link);
        ThemeApplier::apply(theme, &page, 1.0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pixelSize(), 13);
        QCOMPARE(link->palette().color(QPalette::WindowText), theme.extension[ColorRole::accent]);
        const QImage image = link->grab().toImage();
        // The upper right corner, past the end of the text. The check on `width` below makes sure
        // of that, and also that there is enough text to make the scan meaningful.
        const QRgb background = pixel(image, QPoint(image.width() - 1, 0));
        const int width = link->fontMetrics().horizontalAdvance(link->text());
        QVERIFY(width > 20 && width < image.width());
        bool underlined = false;
        for (int y = 0; y < image.height() && !underlined; ++y) {
            int drawn = 0;
            // Leaves out the first and last column, where the line's ends may be blended. With a
            // width of 80, x runs from 1 to 78, which is 78 pixels or width - 2. Only an unbroken
            // line can reach that count in a single row, as letters have gaps between them.
            for (int x = 1; x < width - 1; ++x)
                drawn += pixel(image, QPoint(x, y)) != background;
            underlined = drawn == width - 2;
        }
        QVERIFY(underlined);
    }

    // The log's list shows the page behind it, in every theme.
    void theLogListHasNoBackgroundOfItsOwn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("variant");
        QTest::newRow("dracula dark") << "dracula" << int(ThemeVariant::dark);
        QTest::newRow("nord light") << "nord" << int(ThemeVariant::light);
    }
    void theLogListHasNoBackgroundOfItsOwn()
    {
        QFETCH(QString, family);
        QFETCH(int, variant);
        const KeldTheme theme = buildKeldTheme(*themeById(family), ThemeVariant(variant), false);
        // If the two colours were equal, a list with a fill of its own would look right and the
        // test would prove nothing.
        QVERIFY(theme.pageBackground != theme.extension[ColorRole::surface]); // what a list would fill with
        LogService log{[] { return QString(); }};
        log.info(QStringLiteral("main"), QStringLiteral("Sonalyn starting up"));
        // The log and the notifier are declared before the page that takes them, so they are
        // destroyed after it.
        ThemeNotifier notifier;
        LogScreen page(log, notifier);
        page.resize(600, 400);
        ThemeApplier::apply(theme, &page, 1.0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The one entry logged above brings up the list; in the empty state there would be no list
        // to sample.
        QVERIFY(!page.showsEmptyState());
        const QImage image = page.grab().toImage();
        QListView *list = page.list();
        // Eight pixels above the list's lower edge, well below its single row, where nothing but
        // the background is drawn.
        const QPoint below = list->mapTo(&page, QPoint(list->width() / 2, list->height() - 8));
        QCOMPARE(QColor(pixel(image, below)), theme.pageBackground);
    }

    // The update dialog is drawn in the theme's colours: its panel, the
    // notes set off on the page's colour, the download button filled.
    void theUpdateDialogFollowsTheTheme_data() { theLogListHasNoBackgroundOfItsOwn_data(); }
    // Runs on the rows of the log list's table: dracula dark and nord light.
    void theUpdateDialogFollowsTheTheme()
    {
        QFETCH(QString, family);
        QFETCH(int, variant);
        const KeldTheme theme = buildKeldTheme(*themeById(family), ThemeVariant(variant), false);
        QWidget window;
        window.resize(800, 600);
        ThemeApplier::apply(theme, &window, 1.0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UpdateInfo info{true, QStringLiteral("2.0.0"), QStringLiteral("https://nimbrel.com/d"),
                        QStringLiteral("Faster start.")};
        auto *dialog = new UpdateDialog(&window, info, QStringLiteral("1.0.0"), {});
        // open() returns with the dialog up, so the image can be taken at once. grab() paints
        // child widgets but not separate windows; the checks below therefore need the dialog to be
        // drawn inside `window`.
        dialog->open();
        const QImage image = window.grab().toImage();
        auto at = [&](QWidget *w, QPoint p) { return QColor(pixel(image, w->mapTo(&window, p))); };
        QFrame *panel = dialog->panel();
        QCOMPARE(at(panel, QPoint(6, panel->height() / 2)), theme.extension[ColorRole::surface]);
        QCOMPARE(at(panel, QPoint(panel->width() / 2, 0)), theme.extension[ColorRole::border]);
        QLabel *notes = dialog->notesLabel();
        QCOMPARE(at(notes, QPoint(4, notes->height() / 2)), theme.pageBackground);
        QPushButton *download = dialog->downloadButton();
        QCOMPARE(at(download, QPoint(3, download->height() / 2)), theme.scheme.primary);
        dialog->reject();
    }

    // The import preview in every colour set: its panel and buttons in the
    // theme's colours, and every text, the choices' too, 4.5:1 or more on
    // what is drawn behind it (WCAG 1.4.3).
    void theImportPreviewFollowsEveryTheme()
    {
        // The two conflicts differ on purpose: the first has a system name and the second an empty
        // one, which changes how many labels the dialog shows.
        NamesTransfer::Plan plan;
        plan.added = 3;
        plan.same = 1;
        plan.conflicts = {{QStringLiteral("linux-out-1"), QStringLiteral("Built-in Audio"), QStringLiteral("Desk"),
                           QStringLiteral("Office")},
                          {QStringLiteral("linux-in-2"), QString(), QStringLiteral("Mic"), QStringLiteral("Podcast")}};
        for (const ThemeFamily &family : themeFamilies)
            for (ThemeVariant variant : themeVariants) {
                const KeldTheme theme = buildKeldTheme(family, variant, false);
                const QString where = QString(family.id()) + QLatin1Char('/') + toText(variant);
                // Each set gets its own window and dialog, so colours cannot linger from the one
                // before. The first failure ends the whole test here, and `where` says which set
                // it was.
                QWidget window;
                window.resize(800, 640);
                ThemeApplier::apply(theme, &window, 1.0);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                auto *dialog = new ImportPreviewDialog(&window, plan);
                dialog->open();
                const QImage image = window.grab().toImage();
                auto at = [&](QWidget *w, QPoint p) { return QColor(pixel(image, w->mapTo(&window, p))); };
                QFrame *panel = dialog->panel();
                QVERIFY2(at(panel, QPoint(6, panel->height() / 2)) == theme.extension[ColorRole::surface],
                         qPrintable(where));
                QPushButton *import = dialog->importButton();
                QVERIFY2(at(import, QPoint(3, import->height() / 2)) == theme.scheme.primary, qPrintable(where));
                QList<QWidget *> texts;
                // A label without text has nothing to read and may have no size, which would make
                // its sampling point meaningless.
                for (QLabel *label : dialog->texts())
                    if (!label->text().isEmpty())
                        texts << label;
                for (int i = 0; i < plan.conflicts.size(); ++i)
                    texts << dialog->keepButton(i) << dialog->takeButton(i);
                // With two conflicts that is 3 + 6 + 1 = 10: four of them are the choice buttons
                // and six are labels. The exact count guards the loop below, which would pass
                // without complaint over a list that had lost some texts.
                QCOMPARE(texts.size(), 3 + 3 * plan.conflicts.size() + 1); // an ID line where the system name is known
                for (QWidget *text : texts) {
                    // Behind the text: its corner, where no glyph is drawn.
                    const QColor behind = at(text, QPoint(text->width() - 1, 0));
                    const QColor ink = text->palette().color(QPalette::WindowText);
                    const double ratio = Contrast::ratio(ink, behind);
                    // `text` is a Qt property of both labels and buttons, so it can be read from a
                    // plain QWidget without knowing which one it is.
                    QVERIFY2(ratio >= 4.5,
                             qPrintable(QStringLiteral("%1: \u201c%2\u201d %3 on %4 is %5")
                                            .arg(where, text->property("text").toString(), ink.name(), behind.name())
                                            .arg(ratio)));
                }
                dialog->reject();
            }
    }

    // The devices page's "Not connected" and "Hidden" sections: every text
    // readable on what lies behind it, and each row drawn as a card, in all
    // the colour sets.
    void theRememberedDevicesFollowEveryTheme()
    {
        const QList<DeviceSection::Row> rows{
            {QStringLiteral("linux-out-1"), QStringLiteral("Studio Monitors"),
             QStringLiteral("System: Scarlett 2i2 USB \u00b7 Last seen 3 days ago")},
            {QStringLiteral("linux-in-2"), QStringLiteral("Podcast Mic"), QStringLiteral("ID: linux-in-2")}};
        for (const ThemeFamily &family : themeFamilies)
            for (ThemeVariant variant : themeVariants) {
                const KeldTheme theme = buildKeldTheme(family, variant, false);
                const QString where = QString(family.id()) + QLatin1Char('/') + toText(variant);
                QWidget window;
                window.resize(800, 480);
                auto *layout = new QVBoxLayout(&window);
                auto *away = new DeviceSection(QStringLiteral("Forget"), true);
                away->setTitle(QStringLiteral("Not connected (2)"));
                away->setRows(rows);
                // The rows have to be on screen when the window is grabbed; otherwise the sampled
                // points would show something else.
                away->setExpanded(true);
                auto *hidden = new DeviceSection(QStringLiteral("Show"), false);
                hidden->setTitle(QStringLiteral("Hidden (2)"));
                hidden->setRows(rows);
                layout->addWidget(away);
                layout->addWidget(hidden);
                // Takes up the height left over, so the sections keep their natural size instead
                // of being stretched.
                layout->addStretch();
                ThemeApplier::apply(theme, &window, 1.0);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                const QImage image = window.grab().toImage();
                auto at = [&](QWidget *w, QPoint p) { return QColor(pixel(image, w->mapTo(&window, p))); };
                QList<QWidget *> texts{away->toggle(), hidden->toggle()};
                for (DeviceSection *section : {away, hidden})
                    for (QLabel *label : section->findChildren<QLabel *>())
                        texts << label;
                // Two toggles, plus two labels for each of two rows in two sections: 2 + 8 = 10. A
                // section's title is the toggle's own text and adds no label.
                QCOMPARE(texts.size(), 2 + 2 * 2 * 2);
                for (QWidget *text : texts) {
                    const QColor behind = at(text, QPoint(text->width() - 1, text->height() - 1));
                    // foregroundRole() gives the palette entry each widget draws its text with,
                    // which need not be the same for toggles and labels.
                    const QColor ink = text->palette().color(text->foregroundRole());
                    const double ratio = Contrast::ratio(ink, behind);
                    QVERIFY2(ratio >= 4.5,
                             qPrintable(QStringLiteral("%1: \u201c%2\u201d %3 on %4 is %5")
                                            .arg(where, text->property("text").toString(), ink.name(), behind.name())
                                            .arg(ratio)));
                }
                // An action button's parent is its row, so this samples the row itself, six pixels
                // in from its left edge, and expects the surface colour of a card.
                for (QPushButton *button : away->actionButtons() + hidden->actionButtons())
                    QVERIFY2(at(button->parentWidget(), QPoint(6, button->parentWidget()->height() / 2)) ==
                                 theme.extension[ColorRole::surface],
                             qPrintable(where));
            }
    }

    // A value no enumerator names, cast from a number, is no choice: the
    // widget keeps the defaults.
    void aLookNoEnumeratorNamesIsIgnored()
    {
        const KeldTheme theme = buildKeldTheme(draculaFamily(), ThemeVariant::dark, false);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *label = new QLabel(QStringLiteral("Text"));
        // Numbers both above and below the enumerators are tried, as a lookup by index would have
        // to reject either.
        Keld::setColorRole(label, ColorRole(42));
        Keld::setTextStyle(label, KeldTheme::Text(-1));
        auto *frame = new QFrame;
        Keld::setComponent(frame, Keld::Component(99));
        layout->addWidget(label);
        layout->addWidget(frame);
        ThemeApplier::apply(theme, &page, 1.0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Paints everything once. The frame has no check of its own, but its unknown component
        // must get through being drawn.
        page.grab();
        QCOMPARE(label->palette().color(QPalette::WindowText), theme.extension[ColorRole::text]);
        QCOMPARE(label->font().pixelSize(), theme.textStyle(KeldTheme::Text::bodyMedium).pixelSize);
    }
};

// QTEST_MAIN sets up the QApplication that widgets and fonts need. The .moc file has to be
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstThemeRendering)
#include "tst_ThemeRendering.moc"
