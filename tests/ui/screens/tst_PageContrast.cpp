// Every text of the devices and settings pages, in every colour set, reads
// on what lies behind it, measured from the drawn pixels: the program's own
// window on a real PulseAudio server of the test's own, switched from set to
// set as the settings page switches it.
#include "core/theme/Contrast.h"
#include "core/theme/ThemePreferences.h"
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/ThemeRoles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// What the window shows of one text: the words, and the strongest contrast
// of any of its pixels against the pixel right behind it.
struct Measured
{
    QString words;
    double ratio = 1;
    QColor ink, behind;
    bool large = false;
};

// Large text (18 pt, or 14 pt bold, at 96 dpi) needs 3:1; the rest 4.5:1.
bool isLarge(const QFont &font)
{
    const int pixels = QFontInfo(font).pixelSize();
    return pixels >= 24 || (pixels * 3 >= 56 && font.weight() >= QFont::Bold);
}

// The words a widget draws; empty for one that draws none.
QString wordsOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    return {};
}

constexpr QPalette::ColorRole TextRoles[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                             QPalette::PlaceholderText, QPalette::HighlightedText};

// The page's texts, each measured by drawing the window twice: as it is, and
// with every text's ink made clear. A pixel that differs is one of a glyph,
// and the second drawing has what lies right behind it: fills, outlines and
// icons stay. The strongest of a text's pixels is what a reader sees of its
// strokes; the softened edges of a glyph are weaker.
QList<Measured> measurePage(QWidget *window, QWidget *page)
{
    QList<QWidget *> texts;
    for (QWidget *w : page->findChildren<QWidget *>())
        if (w->isVisible() && !wordsOf(w).isEmpty() && !w->visibleRegion().isEmpty())
            texts << w;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus(); // no text cursor, no focused outline
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);

    struct Kept
    {
        QPalette palette;
        bool own;
    };
    QList<Kept> kept;
    for (QWidget *w : std::as_const(texts)) {
        kept.append({w->palette(), w->testAttribute(Qt::WA_SetPalette)});
        QPalette clear = w->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : TextRoles)
                clear.setColor(group, role, Qt::transparent);
        w->setPalette(clear);
    }
    const QImage bare = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (qsizetype i = 0; i < texts.size(); ++i)
        texts[i]->setPalette(kept[i].own ? kept[i].palette : QPalette());

    QHash<QRgb, double> luminance;
    auto lum = [&luminance](QRgb rgb) {
        auto found = luminance.constFind(rgb);
        if (found == luminance.cend())
            found = luminance.insert(rgb, Contrast::relativeLuminance(QColor(rgb)));
        return *found;
    };
    QList<Measured> out;
    for (QWidget *w : std::as_const(texts)) {
        Measured m{wordsOf(w), 1, {}, {}, isLarge(w->font())};
        const QRect area = QRect(w->mapTo(window, QPoint(0, 0)), w->size()) & drawn.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = bare.pixel(x, y);
                if (a == b)
                    continue;
                const double la = lum(a), lb = lum(b);
                const double ratio = (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
                if (ratio > m.ratio) {
                    m.ratio = ratio;
                    m.ink = QColor(a);
                    m.behind = QColor(b);
                }
            }
        out << m;
    }
    return out;
}

} // namespace

class TstPageContrast : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<ShellFixture> _f;

    HomeScreen *devicesPage() const { return qobject_cast<HomeScreen *>(_f->root->shell()->currentPage()); }

private slots:
    // Outputs Speakers (the default, named "Desk Speakers"), Headset and
    // Dock (named, then unplugged: not connected), HDMI (hidden); the input
    // Silence (the default, its level shown). The window tall enough for all
    // of either page.
    void initTestCase()
    {
        _server = std::make_unique<PrivateSoundServer>();
        _f = std::make_unique<ShellFixture>();
        const QString failure = _server->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        const int dock = _server->loadSink(QStringLiteral("sonalyn_test_dock"), QStringLiteral("Dock"));
        QVERIFY(dock >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_hdmi"), QStringLiteral("HDMI")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_silence"), QStringLiteral("Silence")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        QVERIFY(_server->setDefaultSource(QStringLiteral("sonalyn_test_silence")));
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(1000, 1700);
        _f->waitForAppearance();
        QTRY_VERIFY(devicesPage() && devicesPage()->cards().size() == 5);
        DeviceMemory &memory = _f->root->memory();
        for (DeviceCard *card : devicesPage()->cards()) {
            const AudioDevice &device = card->device();
            if (device.systemName() == QLatin1String("Speakers"))
                QVERIFY(QCoro::waitFor(memory.renameDevice(device.id(), QStringLiteral("Desk Speakers"))));
            else if (device.systemName() == QLatin1String("Dock"))
                QVERIFY(QCoro::waitFor(memory.renameDevice(device.id(), QStringLiteral("Travel Dock"))));
            else if (device.systemName() == QLatin1String("HDMI"))
                QVERIFY(QCoro::waitFor(memory.setHidden(device.id(), true)));
        }
        QVERIFY(_server->unload(dock));
        QTRY_VERIFY(devicesPage()->notConnectedSection(AudioDeviceType::output) &&
                    devicesPage()->hiddenSection(AudioDeviceType::output) && devicesPage()->cards().size() == 3);
    }
    void cleanupTestCase()
    {
        _f.reset();
        _server.reset();
    }

    // 4.5:1 at least, 3:1 for large text (WCAG 1.4.3), for every text of
    // both pages in all 39 sets; one list of every text that falls short.
    void everyTextReadsInEverySet()
    {
        ThemePreferences &appearance = _f->root->appearance();
        AppShell &shell = *_f->root->shell();
        QStringList shortfalls;
        int sets = 0;
        for (const ThemeFamily &family : themeFamilies)
            for (ThemeVariant variant : themeVariants) {
                appearance.setFamily(QString(family.id()));
                appearance.setVariant(variant);
                const KeldTheme expected = buildKeldTheme(family, variant, false);
                QTRY_VERIFY(ThemeRoles::theme() == expected);
                const QString set = family.name() + QLatin1Char(' ') + toText(variant);
                ++sets;
                for (int index : {0, 1}) {
                    shell.select(index);
                    QWidget *page = shell.currentPage();
                    if (index == 0) {
                        QTRY_VERIFY(devicesPage() && devicesPage()->body() == HomeScreen::Body::devices);
                        DeviceSection *away = devicesPage()->notConnectedSection(AudioDeviceType::output);
                        QVERIFY(away);
                        away->setExpanded(true);
                        // An input's meter on: its button lies on the accent's tint.
                        for (DeviceCard *card : devicesPage()->cards())
                            if (card->device().type() == AudioDeviceType::input &&
                                !card->showLevelButton()->isChecked()) {
                                card->showLevelButton()->click();
                                QTRY_VERIFY(card->showLevelButton()->isChecked());
                            }
                    }
                    QCoreApplication::processEvents();
                    const QList<Measured> texts = measurePage(&_f->window, page);
                    // Each page's own count: a text that went missing is not a pass.
                    QVERIFY2(texts.size() >= (index == 0 ? 25 : 20),
                             qPrintable(QStringLiteral("%1: %2 texts").arg(set).arg(texts.size())));
                    for (const Measured &text : texts) {
                        const double floor = text.large ? 3.0 : 4.5;
                        if (text.ratio < floor)
                            shortfalls << QStringLiteral("%1, %2: \u201c%3\u201d %4 on %5 is %6")
                                              .arg(set,
                                                   index == 0 ? QStringLiteral("devices") : QStringLiteral("settings"),
                                                   text.words, text.ink.name(), text.behind.name())
                                              .arg(text.ratio, 0, 'f', 2);
                    }
                }
            }
        QCOMPARE(sets, 39);
        for (const QString &shortfall : std::as_const(shortfalls))
            qWarning().noquote() << shortfall;
        QVERIFY2(shortfalls.isEmpty(),
                 qPrintable(QStringLiteral("%1 texts fall short (listed above)").arg(shortfalls.size())));
    }
};

QTEST_MAIN(TstPageContrast)
#include "tst_PageContrast.moc"
