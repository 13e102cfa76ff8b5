#include "ThemeSample.h"
#include "app/ThemeApplier.h"
#include "core/theme/KeldTheme.h"
#include "ui/widgets/BundledFonts.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

QRgb pixel(const QImage &image, QPoint at)
{
    return image.pixel(at) | 0xFF000000;
}

} // namespace

class TstThemeRendering : public QObject
{
    Q_OBJECT

    // Renders the sample in `theme` and checks page, card and filled button.
    void checkRender(ThemeSample &sample, const ThemeFamily &family, ThemeVariant variant)
    {
        const KeldTheme theme = buildKeldTheme(family, variant, false);
        ThemeApplier::apply(theme, &sample, 1.0);
        sample.resize(360, 220);
        const QImage image = sample.grab().toImage();
        const QString where = QString(family.id()) + QLatin1Char('/') + toText(variant);
        QCOMPARE(QColor(pixel(image, QPoint(4, 4))), theme.pageBackground);
        const QRect card = sample.card()->geometry();
        QVERIFY2(QColor(pixel(image, QPoint(card.right() - 12, card.top() + 12))) == theme.cardColor,
                 qPrintable(where));
        QVERIFY2(QColor(pixel(image, card.topLeft() + QPoint(card.width() / 2, 0))) ==
                     theme.extension[ColorRole::border],
                 qPrintable(where));
        auto *button = sample.findChild<QPushButton *>();
        const QPoint inButton = button->mapTo(&sample, QPoint(3, button->height() / 2));
        QVERIFY2(QColor(pixel(image, inButton)) == theme.scheme.primary, qPrintable(where));
    }

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void bundledFontsLoad()
    {
        QVERIFY(BundledFonts::load());
        QVERIFY(BundledFonts::loadDyslexiaFont());
        QVERIFY(QFontDatabase::families().contains(BundledFonts::dyslexiaFamily()));
        QVERIFY(!BundledFonts::iconFamily().isEmpty());
        QVERIFY(!BundledFonts::outlinedIconFamily().isEmpty());
        QVERIFY(BundledFonts::iconFamily() != BundledFonts::outlinedIconFamily());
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

    // Text in the content scales; a dialog over the window keeps its size.
    void uiScaleReachesOnlyTheContent()
    {
        QWidget window;
        auto *content = new QWidget(&window);
        auto *title = new QLabel(QStringLiteral("Audio Devices"), content);
        title->setProperty(KeldTheme::TextProperty, QStringLiteral("titleLarge"));
        auto *body = new QLabel(QStringLiteral("Body"), content);
        ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, true), content, 1.25);
        QDialog dialog(&window);
        auto *dialogTitle = new QLabel(QStringLiteral("Clear All Custom Names?"), &dialog);
        dialogTitle->setProperty(KeldTheme::TextProperty, QStringLiteral("titleLarge"));
        window.show();
        dialog.show();
        for (QWidget *w :
             {static_cast<QWidget *>(title), static_cast<QWidget *>(body), static_cast<QWidget *>(dialogTitle)})
            w->ensurePolished();
        QCOMPARE(title->font().pixelSize(), 28); // 22 x 1.25, rounded
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(body->font().pixelSize(), 18); // 14 x 1.25, rounded
        QCOMPARE(dialogTitle->font().pixelSize(), 22);
        QCOMPARE(QFontInfo(body->font()).family(), QStringLiteral("Atkinson Hyperlegible"));

        ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, false), content, 0.5);
        title->ensurePolished();
        QCOMPARE(title->font().pixelSize(), 11);
        QVERIFY(QFontInfo(body->font()).family() != QStringLiteral("Atkinson Hyperlegible"));
    }
};

QTEST_MAIN(TstThemeRendering)
#include "tst_ThemeRendering.moc"
