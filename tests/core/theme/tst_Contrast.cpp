/*
 * Checks the contrast arithmetic from the bottom up, then what the theme catalogue makes of it.
 * Luminance and ratio are compared with known figures first, and the tests of moved colours then
 * use those same two functions as their yardstick. The catalogue-wide tests take their sets from
 * ContrastReport::measureAll() and apply a floor to each one. The last two compare the generated
 * markdown with expected rows and with the committed document, so a changed catalogue colour can
 * fail here although no formula changed.
 */
#include "core/theme/Contrast.h"
#include "core/theme/ContrastReport.h"

#include <QFile>
#include <QTest>

#ifndef SONALYN_ACCESSIBILITY_DOC
#error "SONALYN_ACCESSIBILITY_DOC must name the committed docs/accessibility.md"
#endif

class TstContrast : public QObject
{
    Q_OBJECT

private slots:
    // Figures worked out by hand from the WCAG 2.x formulas.
    void luminance_data()
    {
        // Each channel is made linear, then weighted 0.2126 red, 0.7152 green and 0.0722 blue, so
        // a pure primary yields its bare weight and white yields their sum, 1.0.
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("expected");
        QTest::newRow("black") << QColor(0, 0, 0) << 0.0;
        QTest::newRow("white") << QColor(255, 255, 255) << 1.0;
        QTest::newRow("red") << QColor(255, 0, 0) << 0.2126;
        QTest::newRow("green") << QColor(0, 255, 0) << 0.7152;
        QTest::newRow("blue") << QColor(0, 0, 255) << 0.0722;
        // 128/255 is about 0.502, on the power curve: ((0.502 + 0.055) / 1.055)^2.4 is about
        // 0.21586. The three channels are equal and the weights add up to 1, so that is the
        // luminance too.
        QTest::newRow("mid grey, curved part") << QColor(128, 128, 128) << 0.21586;
        // 10/255 is about 0.0392, just low enough for the straight part, where the channel is only
        // divided by 12.92. 11/255 would already be on the curve.
        QTest::newRow("dark grey, straight part") << QColor(10, 10, 10) << 10.0 / 255.0 / 12.92;
        // Luminance reads the colour channels alone. Blending a translucent colour with what lies
        // behind it is left to ratio(), whose last two rows cover that.
        QTest::newRow("alpha ignored") << QColor(255, 255, 255, 0) << 1.0;
    }
    void luminance()
    {
        QFETCH(QColor, colour);
        QFETCH(double, expected);
        // The grey's expected value is rounded to five decimals, so the check allows 1e-5.
        // QCOMPARE's fuzzy match for doubles would be far too strict for it.
        QVERIFY2(qAbs(Contrast::relativeLuminance(colour) - expected) < 1e-5,
                 qPrintable(QString::number(Contrast::relativeLuminance(colour), 'f', 6)));
    }

    void ratio_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("expected");
        // The ratio is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21, the largest
        // there is. The next row swaps the two colours and must give the same, as the lighter one
        // goes on top whichever argument it came in.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("equal greys") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        QTest::newRow("equal colours") << QColor(0x3D, 0xAE, 0xE9) << QColor(0x3D, 0xAE, 0xE9) << 1.0;
        // One step of grey on either side of 4.5, so a small slip in the curve or in the 0.05
        // offset shows up here.
        QTest::newRow("#777777 on white, just under AA") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.4781;
        QTest::newRow("#767676 on white, just over AA") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.5422;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.9985;
        QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.5925;
        // Half-transparent white over black shows as #808080.
        QTest::newRow("translucent, composited") << QColor(255, 255, 255, 128) << QColor(Qt::black) << 5.3172;
        // With nothing of the foreground left, the background is measured against itself, which
        // gives 1.0 and not the 21.0 of opaque white.
        QTest::newRow("fully transparent, the background") << QColor(255, 255, 255, 0) << QColor(Qt::black) << 1.0;
    }
    void ratio()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(double, expected);
        const double ratio = Contrast::ratio(foreground, background);
        QVERIFY2(qAbs(ratio - expected) < 1e-3, qPrintable(QString::number(ratio, 'f', 4)));
    }

    void highContrastTextOnBackgroundIsAaa()
    {
        int count = 0;
        for (const ContrastReport::SetContrast &set : ContrastReport::measureAll()) {
            if (!ContrastReport::isHighContrast(*set.family, set.variant))
                continue;
            // Counted so that the loop cannot pass by skipping every set. With the catalogue's 13
            // families the sum is 13 + 2 = 15, and a new family raises it.
            ++count;
            const double ratio = set.ratio(ContrastReport::Pairing::textOnBackground);
            QVERIFY2(
                ratio >= 7.0,
                qPrintable(
                    QStringLiteral("%1 %2: %3").arg(set.family->name(), toText(set.variant)).arg(ratio, 0, 'f', 2)));
        }
        // Each family's high-contrast variant, and the High Contrast family's other two.
        QCOMPARE(count, 15);
    }

    // A colour short of a contrast is moved only as far as it takes, toward
    // black on a light background and white on a dark one.
    void reaching_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("darker");
        // Already far above 3:1, so the colour must come back untouched. The "darker" value of
        // this row is never looked at, because the test returns before using it.
        QTest::newRow("enough already") << QColor(0x50, 0xFA, 0x7B) << QColor(0x1E, 0x1F, 0x29) << false;
        QTest::newRow("pale accent on white") << QColor(0x66, 0xBF, 0xFF) << QColor(Qt::white) << true;
        QTest::newRow("dim muted on black") << QColor(0x33, 0x33, 0x33) << QColor(Qt::black) << false;
        // #777777 counts as a light background although it looks middling: its luminance is about
        // 0.184, and black and white contrast equally at about 0.179. Black can reach 4.69:1 on it
        // and white only 4.48:1, so the grey is moved toward black.
        QTest::newRow("mid grey background") << QColor(0x80, 0x80, 0x80) << QColor(0x77, 0x77, 0x77) << true;
    }
    void reaching()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QFETCH(bool, darker);
        const QColor reached = Contrast::reaching(colour, background, 3.0);
        QVERIFY2(Contrast::ratio(reached, background) >= 3.0, qPrintable(reached.name()));
        // A colour that had enough contrast must be returned exactly, and the checks on direction
        // and distance below make sense only for one that was moved.
        if (Contrast::ratio(colour, background) >= 3.0) {
            QCOMPARE(reached, colour);
            return;
        }
        const double before = Contrast::relativeLuminance(colour), after = Contrast::relativeLuminance(reached);
        QCOMPARE(after < before, darker);
        // No further than it takes: one step back falls short.
        const QColor end = darker ? QColor(Qt::black) : QColor(Qt::white);
        // Steps back from the result toward the starting colour by 2% of the way between that
        // colour and black or white. For #66BFFF heading to black, red starts at 0.4, so the step
        // adds 0.008 to it.
        const QColor back = QColor::fromRgbF(float(reached.redF() + (colour.redF() - end.redF()) * 0.02),
                                             float(reached.greenF() + (colour.greenF() - end.greenF()) * 0.02),
                                             float(reached.blueF() + (colour.blueF() - end.blueF()) * 0.02));
        // The limit is 3.2 and not 3.0, which leaves some room for how finely the colour is moved.
        // A result well past the target would still exceed 3.2 after the step back.
        QVERIFY(Contrast::ratio(back, background) < 3.0 + 0.2);
    }

    // Every set's switches and sliders reach 3:1 against what they touch.
    void everyControlReachesNonTextContrast()
    {
        for (const ContrastReport::SetContrast &set : ContrastReport::measureAll())
            for (double ratio : set.controlRatios)
                QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 %2: %3")
                                                      .arg(set.family->name(), toText(set.variant))
                                                      .arg(ratio, 0, 'f', 2)));
    }

    // Rows worked out apart from the app, from the catalogue's colours; they pin
    // the role each pairing reads, the flag and the cut to two decimals.
    void reportRows_data()
    {
        QTest::addColumn<QString>("row");
        // Floating-point arithmetic can put black on white slightly below 21, and a plain cut
        // would then print 20.99. The row requires 21.00. Its 8.59 is blue on white, 8.5925 in the
        // ratio test.
        QTest::newRow("black and white, a hair under 21")
            << QStringLiteral("| High Contrast | light | 21.00 | 21.00 | 21.00 | 8.59 | 8.59 |");
        // Cutting and rounding differ here: 19.556 would round to 19.56. A cut figure never claims
        // more contrast than was measured.
        QTest::newRow("yellow on black, 19.556 cut")
            << QStringLiteral("| High Contrast | dark | 21.00 | 21.00 | 21.00 | 19.55 | 19.55 |");
        // The figures flagged in these rows are all below 4.5, while the lowest one without a flag
        // is 6.24.
        QTest::newRow("muted flagged") << QStringLiteral("| Nord | dark | 10.25 | 8.26 | **3.73 ⚠** | 6.24 | 10.49 |");
        QTest::newRow("white on accent flagged")
            << QStringLiteral("| Nord | light | 10.83 | 12.48 | 7.37 | **3.49 ⚠** | **4.02 ⚠** |");
        QTest::newRow("green text, black on accent")
            << QStringLiteral("| Hacker Terminal | high contrast | 15.30 | 15.30 | 15.30 | 15.30 | 15.30 |");
    }
    void reportRows()
    {
        QFETCH(QString, row);
        const QStringList lines = ContrastReport::markdown().split(QLatin1Char('\n'));
        // The whole line has to match, so spacing, bold marks and the warning sign count as well
        // as the numbers.
        QVERIFY2(lines.contains(row), qPrintable(row));
    }

    void committedReportIsCurrent()
    {
        // QStringLiteral takes only a literal, so the build must define the macro as a quoted
        // path.
        QFile file(QStringLiteral(SONALYN_ACCESSIBILITY_DOC));
        // Opened without QIODevice::Text, so line endings are not translated and a copy with CRLF
        // endings fails the comparison.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString committed = QString::fromUtf8(file.readAll());
        QVERIFY2(committed == ContrastReport::markdown(),
                 "docs/accessibility.md no longer matches the catalogue; write it again with "
                 "build/tools/contrast_report docs/accessibility.md");
    }
};

// QColor works without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TstContrast)
#include "tst_Contrast.moc"
