// The preferred order in the window: added from the cards, arranged by
// buttons and by keyboard (named for screen readers), and each switch the
// order makes told through the tray. The real program's root over a device
// source the test plugs devices into.
#include "providers/AudioDevicesNotifier.h"
#include "providers/PreferredOrder.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/PreferredOrderSection.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

// Drives a HomeScreen page over a made-up device source and checks the preferred order from both
// ends: what the page's rows and buttons show, and which ids the order holds. start() puts the
// source into the fixture's options, starts the root and builds the page on it, so the fixture has
// to exist first and the page has to go before it. The tests then click, press keys or replace the
// source's list with plug(), and wait with the QTRY_ macros, because the result may arrive only
// after the event loop has run. Ids here are "test-out-" plus the name.
QString idOf(const QString &name)
{
    return QStringLiteral("test-out-") + name;
}

// A system that makes a device the default when asked, as a sound server does.
class SwitchingSource final : public DeviceSource
{
public:
    QList<AudioDevice> devices;

    Facts facts() const override { return {QStringLiteral("A test's list"), QStringLiteral("By id")}; }
    Capabilities capabilities() const override { return {true, false, false}; }
    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds) override
    {
        co_return QList<AudioDevice>(devices);
    }
    // Rebuilds each entry with the default flag set just where the id matches, so a former default
    // loses its flag in the same pass. An id that is not in the list leaves no default at all. It
    // emits no devicesChanged.
    QCoro::Task<Result<>> makeDefault(QString deviceId) override
    {
        for (AudioDevice &d : devices)
            d = AudioDevice(d.id(), d.systemName(), d.customName(), d.type(), d.id() == deviceId, d.detectionMethod());
        co_return {};
    }
    // Replaces the whole list, in the order of `names`; a `chosen` that is not among them leaves
    // no default. The signal comes last, so whoever lists the devices in answer to it gets the
    // finished list.
    void plug(const QStringList &names, const QString &chosen)
    {
        devices.clear();
        for (const QString &name : names)
            devices << AudioDevice(idOf(name), name, std::nullopt, AudioDeviceType::output, name == chosen,
                                   QStringLiteral("test"));
        emit devicesChanged();
    }
};

} // namespace

class TstPreferredOrderSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> _f;
    std::unique_ptr<HomeScreen> _page;
    SwitchingSource *_source = nullptr;

    void start(const QStringList &names, const QString &chosen)
    {
        // The names are captured by value because the factory runs later, when the root asks for
        // its source. The root gets ownership; `_source` only watches, and is good for as long as
        // the root keeps the source. Nothing is connected yet when plug() emits here, so the
        // devices are found by the first listing.
        _f->options.deviceSource = [this, names, chosen](LogService &) {
            auto source = std::make_unique<SwitchingSource>();
            _source = source.get();
            _source->plug(names, chosen);
            return std::unique_ptr<DeviceSource>(std::move(source));
        };
        _f->start();
        QTRY_VERIFY(_f->root->devices().state()->isData());
        _page = std::make_unique<HomeScreen>(_f->root->devices(), _f->root->memory(), _f->root->settings(), _f->log());
        // The constructor takes no order, so it is handed over separately, before the page is
        // shown.
        _page->setPreferredOrder(_f->root->order());
        _page->resize(1000, 1400);
        _page->show();
        QTRY_COMPARE(_page->body(), HomeScreen::Body::devices);
    }
    DeviceCard *card(const QString &name) const
    {
        for (DeviceCard *c : _page->cards())
            if (c->device().systemName() == name)
                return c;
        return nullptr;
    }
    // One string a row, such as "Headset / System: Headset", so a single comparison covers order,
    // name and details. Without a section the list is empty.
    QStringList rows() const
    {
        QStringList out;
        if (PreferredOrderSection *section = _page->orderSection(AudioDeviceType::output))
            for (const PreferredOrderSection::Row &row : section->rows())
                out << row.name + QStringLiteral(" / ") + row.details;
        return out;
    }
    QStringList stored() const
    {
        QStringList out;
        // Reads the order itself and not the page, cutting the nine characters of the prefix:
        // "test-out-Dock" becomes "Dock".
        for (const QString &id : _f->root->order().ids(AudioDeviceType::output))
            out << id.mid(QStringLiteral("test-out-").size());
        return out;
    }
    // The row's button a screen reader finds by its name.
    QPushButton *button(const QString &row, const QString &name) const
    {
        // The section has to be on the page when this is called. No match gives null.
        for (QPushButton *b : _page->orderSection(AudioDeviceType::output)->buttonsOf(idOf(row))) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(b);
            if (face && face->text(QAccessible::Name) == name && face->role() == QAccessible::Button)
                return b;
        }
        return nullptr;
    }

private slots:
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // The page was built on objects of the fixture's root, so it goes first.
        _page.reset();
        _f.reset();
    }

    void theOrderIsBuiltFromTheCardsAndArrangedByButtonsAndKeys()
    {
        start({QStringLiteral("Speakers"), QStringLiteral("Headset"), QStringLiteral("Dock")},
              QStringLiteral("Speakers"));
        QVERIFY(!_page->orderSection(AudioDeviceType::output));
        // Headset is added first although the source lists it second, which shows that the order
        // follows the clicks and not the list.
        for (const QString &name : {QStringLiteral("Headset"), QStringLiteral("Speakers")}) {
            QPushButton *add = card(name)->addToOrderButton();
            QVERIFY(add->isVisible());
            QCOMPARE(add->accessibleName(), QStringLiteral("Add to Preferred Order"));
            add->click();
            // The card is looked up afresh on each try, so the check holds even if the page makes
            // new cards. Waiting here also lets one addition land before the next click.
            QTRY_VERIFY(!card(name)->addToOrderButton()->isVisible());
        }
        QVERIFY(card(QStringLiteral("Dock"))->addToOrderButton()->isVisible());
        QTRY_COMPARE(rows(), (QStringList{QStringLiteral("Headset / System: Headset"),
                                          QStringLiteral("Speakers / System: Speakers · Default")}));
        QCOMPARE(_page->orderSection(AudioDeviceType::output)->title(), QStringLiteral("Preferred Order (2)"));

        // A click moves the row, and its button keeps the focus where it can.
        QPushButton *down = button(QStringLiteral("Headset"), QStringLiteral("Move Down"));
        QVERIFY(down && down->isEnabled());
        QVERIFY(!button(QStringLiteral("Headset"), QStringLiteral("Move Up"))->isEnabled());
        down->setFocus();
        down->click();
        QTRY_COMPARE(stored(), (QStringList{QStringLiteral("Speakers"), QStringLiteral("Headset")}));
        // Headset is now the last of two rows and cannot go further down, so the focus passes from
        // Move Down to Move Up. The key presses below rely on it: they go to whatever has the
        // focus.
        QTRY_COMPARE(QApplication::focusWidget(), button(QStringLiteral("Headset"), QStringLiteral("Move Up")));

        // Alt+Up on a row's button moves it back, Delete takes it out.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
        QTRY_COMPARE(stored(), (QStringList{QStringLiteral("Headset"), QStringLiteral("Speakers")}));
        QTRY_VERIFY(QApplication::focusWidget() == button(QStringLiteral("Headset"), QStringLiteral("Move Down")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTRY_COMPARE(stored(), QStringList{QStringLiteral("Speakers")});
        QTRY_VERIFY(card(QStringLiteral("Headset"))->addToOrderButton()->isVisible());
        button(QStringLiteral("Speakers"), QStringLiteral("Remove from Order"))->click();
        QTRY_VERIFY(!_page->orderSection(AudioDeviceType::output));
        QVERIFY(stored().isEmpty());
    }

    // A switch the order makes is told through the tray, as `sonalyn
    // default` tells its own, unless the section's switch is off.
    void eachSwitchOfTheOrderIsToldUnlessTurnedOff_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::newRow("told") << true;
        QTest::newRow("turned off") << false;
    }
    void eachSwitchOfTheOrderIsToldUnlessTurnedOff()
    {
        QFETCH(bool, announce);
        start({QStringLiteral("Speakers")}, QStringLiteral("Speakers"));
        // Headset leads the order while it is not plugged in, so Speakers stays the default for
        // now.
        QVERIFY(QCoro::waitFor(_f->root->order().set(
            AudioDeviceType::output, {idOf(QStringLiteral("Headset")), idOf(QStringLiteral("Speakers"))})));
        QCheckBox *toggle = _page->orderSection(AudioDeviceType::output)->announceSwitch();
        QTRY_VERIFY(toggle->isVisible());
        QVERIFY(toggle->isChecked());
        if (!announce) {
            toggle->click();
            QTRY_VERIFY(!_f->root->order().announcesSwitches());
        }
        // Only messages after this count are compared, so anything the tray was told earlier does
        // not matter.
        const qsizetype before = _f->tray.messages.size();
        // The new list still names Speakers as the default. Headset can become it only through
        // makeDefault(), which is the switch under test.
        _source->plug({QStringLiteral("Speakers"), QStringLiteral("Headset")}, QStringLiteral("Speakers"));
        QTRY_VERIFY(card(QStringLiteral("Headset")) && card(QStringLiteral("Headset"))->device().isDefault());
        QCOMPARE(_f->tray.messages.mid(before),
                 announce ? QStringList{QStringLiteral("Sonalyn: Output: Headset")} : QStringList{});
    }
};

QTEST_MAIN(TstPreferredOrderSection)
#include "tst_PreferredOrderSection.moc"
