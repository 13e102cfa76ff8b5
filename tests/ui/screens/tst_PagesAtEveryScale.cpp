// The pages at every UI scale and down to the window's narrowest, read from
// the real window: the program started on a real PulseAudio server of the
// test's own, whose devices have every control a card can show, with the
// long names real sound cards have.
#include "core/storage/BoxCodec.h"
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/IconView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

const QString DeskSink = QStringLiteral("alsa_output.usb-Generic_USB_Audio_Device_0123456789ABCDEF-00.analog-stereo");
const QString DeskSystemName = QStringLiteral("Generic USB Audio Device Analog Stereo Line Output");
const QString DeskId = AudioDevice::linuxIdFor(AudioDeviceType::output, DeskSink);
const QString SpareId = AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("sonalyn_test_spare"));
const QString GoneId = AudioDevice::linuxIdFor(AudioDeviceType::output, QStringLiteral("alsa_output.hdmi-stereo"));

int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// How tall the text drawn in `widget` is, in pixel rows: from the first row
// with a pixel that stands out from the widget's most common colour (what
// lies behind the text) to the last. Only the columns from `left` to
// `right` (counted from the widget's right edge) are read, which keeps a
// button's icon and its box's rounded corners out.
int drawnTextHeight(QWidget *widget, int left = 8, int right = 8)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() < left + right + 8)
        left = right = 0; // a label no wider than its text
    const QRect area = image.rect().adjusted(left, 2, -right, -2);
    if (area.isEmpty())
        return -1;
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int first = -1, last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (difference(image.pixel(x, y), background) > 60) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

QLabel *labelWithText(QWidget *page, const QString &text)
{
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

QString describe(const QWidget *w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        if (const auto *label = qobject_cast<const QLabel *>(w))
            name = label->text();
    if (name.isEmpty())
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            name = button->text();
    return QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") + name.left(40) + QLatin1Char('"');
}

} // namespace

class TstPagesAtEveryScale : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<ShellFixture> _f;

    AppShell *shell() { return _f->root->shell(); }
    HomeScreen *home() { return qobject_cast<HomeScreen *>(shell()->currentPage()); }

    DeviceCard *card(const QString &deviceId)
    {
        for (DeviceCard *c : home()->cards())
            if (c->device().id() == deviceId)
                return c;
        return nullptr;
    }

    // The program started at `scale` in a window `width` wide, on the devices
    // page: the desk speakers (the default) named before, so their system
    // name shows; a named device not connected now, its section open; and a
    // hidden one.
    void start(double scale, int width, int height = 900)
    {
        seedSettings(_f->home, {{QStringLiteral("uiScale"), scale}});
        QVERIFY(writeFile(_f->home.storeDir() + QStringLiteral("/devicenames.dolm"),
                          BoxCodec::encodePut(DeskId, QStringLiteral("Desk Speakers")).value() +
                              BoxCodec::encodePut(GoneId, QStringLiteral("Living Room Television Speakers")).value()));
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(width, height);
        if (scale != 1.0)
            _f->waitForAppearance();
        QTRY_VERIFY(home() && home()->body() == HomeScreen::Body::devices && home()->cards().size() == 4);
        QVERIFY(QCoro::waitFor(_f->root->memory().setHidden(SpareId, true)));
        QTRY_VERIFY(card(DeskId) && card(DeskId)->device().isRenamed());
        QTRY_VERIFY(home()->notConnectedSection(AudioDeviceType::output));
        QTRY_VERIFY(home()->hiddenSection(AudioDeviceType::output));
        QCOMPARE(home()->cards().size(), size_t(3));
        home()->notConnectedSection(AudioDeviceType::output)->setExpanded(true);
        QVERIFY(card(DeskId)->systemNameLabel()->isVisible() && card(DeskId)->defaultBadge()->isVisible());
    }

    // Lets the layouts settle: each pass of the loop delivers the layout
    // requests the one before it posted, one level of nesting further.
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // Every widget showing on `page` lies within its parent from side to side,
    // and so within the page; no scroll bar runs sideways; no button is
    // narrower than its text needs.
    void checkFits(QWidget *page, const QString &where)
    {
        QVERIFY2(page->isVisible(), qPrintable(where));
        QStringList wrong;
        int checked = 0;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(page) || w->isWindow())
                continue;
            const QString what = describe(w);
            if (auto *bar = qobject_cast<QScrollBar *>(w); bar && bar->orientation() == Qt::Horizontal)
                wrong << what + QStringLiteral(" scrolls sideways");
            const QWidget *parent = w->parentWidget();
            if (w->x() < 0 || w->geometry().right() >= parent->width())
                wrong << what + QStringLiteral(" spans %1 to %2 in %3, %4 wide")
                                    .arg(w->x())
                                    .arg(w->geometry().right())
                                    .arg(describe(parent))
                                    .arg(parent->width());
            else if (const int left = w->mapTo(page, QPoint(0, 0)).x(); left < 0 || left + w->width() > page->width())
                wrong << what + QStringLiteral(" is outside the page");
            // Down the page, only what scrolls may lie past its parent's end.
            if (!qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) &&
                (w->y() < 0 || w->geometry().bottom() >= parent->height()))
                wrong << what + QStringLiteral(" spans %1 to %2 down %3, %4 high")
                                    .arg(w->y())
                                    .arg(w->geometry().bottom())
                                    .arg(describe(parent))
                                    .arg(parent->height());
            if (auto *button = qobject_cast<QPushButton *>(w); button && button->width() < button->sizeHint().width())
                wrong << what + QStringLiteral(" is %1 wide of the %2 its text needs")
                                    .arg(button->width())
                                    .arg(button->sizeHint().width());
            ++checked;
        }
        QVERIFY2(checked >= 3, qPrintable(where));
        QVERIFY2(wrong.isEmpty(), qPrintable(where + QStringLiteral(": ") + wrong.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase()
    {
        _server = std::make_unique<PrivateSoundServer>();
        const QString failure = _server->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(_server->loadSink(DeskSink, DeskSystemName) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_spare"), QStringLiteral("Spare Output")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Microphone")) >= 0);
        QVERIFY(_server->setDefaultSink(DeskSink));
    }
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup() { _f.reset(); }
    void cleanupTestCase() { _server.reset(); }

    // Every text of the devices and settings pages is drawn at the scale
    // times its size at 1; the icons keep theirs.
    void everyTextScales()
    {
        struct Text
        {
            const char *what;
            std::function<QWidget *()> widget;
            int left = 8; // columns left out: a button's icon
        };
        auto deskCard = [this] { return card(DeskId); };
        const QList<Text> devicesPage{
            {"the device's name", [=] { return deskCard()->displayNameLabel(); }},
            {"the System line", [=] { return deskCard()->systemNameLabel(); }},
            {"the ID line", [=] { return deskCard()->idLabel(); }},
            {"the Default badge", [=] { return deskCard()->defaultBadge(); }},
            {"Rename", [=] { return deskCard()->renameButton(); }},
            {"Hide", [=] { return deskCard()->hideButton(); }},
            {"Play Test Sound", [=] { return deskCard()->testSoundButton(); }, 40},
            {"Copy Switch Command", [=] { return deskCard()->copyCommandButton(); }, 40},
            {"a Not connected row's name",
             [this] { return labelWithText(home(), QStringLiteral("Living Room Television Speakers")); }},
            {"the page's title", [this] { return labelWithText(home(), QStringLiteral("Audio Devices")); }},
        };
        const QList<Text> settingsPage{
            {"the Theme label", [this] { return labelWithText(shell()->currentPage(), QStringLiteral("Theme")); }},
            {"the scale's value",
             [this] { return qobject_cast<SettingsScreen *>(shell()->currentPage())->scaleLabel(); }},
            {"a switch's title",
             [this] { return labelWithText(shell()->currentPage(), QStringLiteral("Minimize to Tray")); }},
            {"a switch's subtitle",
             [this] {
                 return labelWithText(shell()->currentPage(), QStringLiteral("Hide to system tray instead of closing"));
             }},
        };
        QMap<double, QMap<QString, int>> heights;
        QMap<double, int> iconSizes;
        for (const double scale : {1.0, 0.5, 2.0}) {
            cleanup();
            init();
            start(scale, 1000, 1400);
            if (QTest::currentTestFailed())
                return;
            for (const Text &t : devicesPage) {
                QWidget *w = t.widget();
                QVERIFY2(w && w->isVisible(), t.what);
                heights[scale][QLatin1String(t.what)] = drawnTextHeight(w, t.left);
            }
            iconSizes[scale] = card(DeskId)->findChild<IconView *>()->width();
            shell()->select(1);
            for (const Text &t : settingsPage) {
                QWidget *w = t.widget();
                QVERIFY2(w && w->isVisible(), t.what);
                heights[scale][QLatin1String(t.what)] = drawnTextHeight(w, t.left);
            }
        }
        QStringList wrong;
        for (const QString &what : heights[1.0].keys()) {
            const int atOne = heights[1.0][what];
            QVERIFY2(atOne >= 6, qPrintable(what + QStringLiteral(" is %1 px tall at 1").arg(atOne)));
            for (const double scale : {0.5, 2.0}) {
                const double expected = atOne * scale;
                const int drawn = heights[scale][what];
                if (std::abs(drawn - expected) > 1 + 0.12 * expected)
                    wrong << QStringLiteral("%1: %2 px at %3 for %4 at 1").arg(what).arg(drawn).arg(scale).arg(atOne);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(iconSizes[0.5], iconSizes[1.0]);
        QCOMPARE(iconSizes[2.0], iconSizes[1.0]);
    }

    // Down to the window's minimum width, at any scale, every page keeps all
    // it shows within its width: it never scrolls sideways.
    void everyPageFitsItsWidth_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::newRow("1x, 640") << 1.0 << 640;
        QTest::newRow("1x, the minimum") << 1.0 << 600;
        QTest::newRow("2x, full size") << 2.0 << 1000;
        QTest::newRow("2x, 640") << 2.0 << 640;
        QTest::newRow("2x, the minimum") << 2.0 << 600;
        QTest::newRow("0.5x, the minimum") << 0.5 << 600;
    }
    void everyPageFitsItsWidth()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        start(scale, width);
        if (QTest::currentTestFailed())
            return;
        const QStringList pages{QStringLiteral("devices"), QStringLiteral("settings"), QStringLiteral("about"),
                                QStringLiteral("log")};
        for (int i = 0; i < pages.size(); ++i) {
            shell()->select(i);
            QVERIFY(QTest::qWaitForWindowExposed(&_f->window));
            settle();
            checkFits(shell()->currentPage(), pages[i]);
        }
    }

    // A text too long for the card is cut short with an ellipsis; its whole
    // text is in the tooltip and the accessible name.
    void longTextsEllipsizeWhole()
    {
        start(2.0, 600);
        if (QTest::currentTestFailed())
            return;
        DeviceCard *desk = card(DeskId);
        QLabel *label = desk->systemNameLabel();
        const QString whole = QStringLiteral("System: ") + DeskSystemName;
        QCOMPARE(label->text(), whole);
        QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(whole));
        QCOMPARE(label->toolTip(), whole);
        QCOMPARE(label->accessibleName(), whole);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), whole);
        // Where it fits it is whole, with no tooltip to say it again.
        QLabel *id = desk->idLabel();
        QVERIFY(id->width() >= id->fontMetrics().horizontalAdvance(id->text()));
        QCOMPARE(id->toolTip(), QString());
    }
};

QTEST_MAIN(TstPagesAtEveryScale)
#include "tst_PagesAtEveryScale.moc"
