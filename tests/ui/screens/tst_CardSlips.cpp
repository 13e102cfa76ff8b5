// A slip on a card can be taken back, and nothing moves under the pointer:
// a name another device goes by is refused, clearing a name and hiding a
// device offer Undo, Make Default stays in its place, done, and the message
// bar lies over no control. The real window over a real sound server of the
// test's own, driven by clicks where the window's hit test sends them, by
// keys, and through the accessibility interfaces a screen reader uses.
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MessageBar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// How a control is worked: a click where the window's hit test sends it,
// a key on the focused control, or a screen reader's press.
enum class By { mouse, keys, reader };

// Lets the layouts settle: each pass delivers the layout requests the one
// before it posted, one level of nesting further.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

void press(QAbstractButton *button, By by)
{
    switch (by) {
    case By::mouse:
        QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, {}, inWindow(button).center());
        break;
    case By::keys:
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case By::reader:
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(By)

class TstCardSlips : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<ShellFixture> _f;
    HomeScreen *_page = nullptr;

    // Outputs Speakers (the default, named "Desk Speakers") and Headset,
    // inputs Mic and Line; the window shown and active, shorter than its list.
    void startOnServer()
    {
        const QString failure = _server->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_speakers"), QStringLiteral("Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("sonalyn_test_headset"), QStringLiteral("Headset")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_mic"), QStringLiteral("Mic")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("sonalyn_test_line"), QStringLiteral("Line")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("sonalyn_test_speakers")));
        QVERIFY(_server->setDefaultSource(QStringLiteral("sonalyn_test_mic")));
        _f->options.deviceSource = [](LogService &log) { return std::make_unique<SoundServerSource>(log); };
        _f->showShell(1000, 700);
        _f->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&_f->window));
        _page = qobject_cast<HomeScreen *>(_f->root->shell()->currentPage());
        QVERIFY(_page);
        QTRY_VERIFY(_page->body() == HomeScreen::Body::devices && card(QStringLiteral("Line")));
        QVERIFY(QCoro::waitFor(_f->root->memory().renameDevice(card(QStringLiteral("Speakers"))->device().id(),
                                                               QStringLiteral("Desk Speakers"))));
        QTRY_COMPARE(card(QStringLiteral("Speakers"))->device().displayName(), QStringLiteral("Desk Speakers"));
        settle();
    }

    DeviceCard *card(const QString &systemName) const
    {
        for (DeviceCard *c : _page->cards())
            if (c->device().systemName() == systemName)
                return c;
        return nullptr;
    }
    QString id(const QString &systemName) const
    {
        for (const AudioDevice &d : _f->root->devices().state()->devices())
            if (d.systemName() == systemName)
                return d.id();
        return {};
    }
    std::optional<QString> storedName(const QString &systemName) const
    {
        return _f->storage().getAllCustomNames().value().value(id(systemName));
    }
    MessageBar *bar() const
    {
        const auto bars = _page->findChildren<MessageBar *>();
        return bars.isEmpty() || !bars.last()->isVisible() ? nullptr : bars.last();
    }

    // No control of the page shows under the bar: what the page's views
    // let be seen of each lies clear of it.
    void nothingUnderTheBar()
    {
        MessageBar *shown = bar();
        QVERIFY(shown);
        settle();
        const QRect under(shown->mapTo(_page, QPoint(0, 0)), shown->size());
        int seen = 0;
        for (QWidget *w : _page->findChildren<QWidget *>()) {
            if (!w->isVisible() || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)) ||
                shown->isAncestorOf(w))
                continue;
            QRect visible(w->mapTo(_page, QPoint(0, 0)), w->size());
            for (QWidget *p = w->parentWidget(); p && p != _page; p = p->parentWidget())
                visible &= QRect(p->mapTo(_page, QPoint(0, 0)), p->size());
            if (visible.isEmpty())
                continue;
            ++seen;
            QVERIFY2(!visible.intersects(under),
                     qPrintable(QStringLiteral("%1 \"%2\" lies under the bar")
                                    .arg(QLatin1String(w->metaObject()->className()), w->accessibleName())));
        }
        QVERIFY(seen > 5);
    }

private slots:
    void init()
    {
        _server = std::make_unique<PrivateSoundServer>();
        _f = std::make_unique<ShellFixture>();
    }
    void cleanup()
    {
        _page = nullptr;
        _f.reset();
        _server.reset();
    }

    // A name another device of the kind goes by, in any case, is refused on
    // the card with the reason in the bar; the card keeps the name it had.
    void aNameInUseIsRefusedOnTheCard_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other"); // who has it; empty: the name is free
        QTest::newRow("a custom name, in other case")
            << QStringLiteral("Headset") << QStringLiteral("desk speakers") << QStringLiteral("Desk Speakers");
        QTest::newRow("a system name, in other case")
            << QStringLiteral("Speakers") << QStringLiteral("HEADSET") << QStringLiteral("Headset");
        QTest::newRow("an input's name, on an output")
            << QStringLiteral("Headset") << QStringLiteral("Mic") << QString();
    }
    void aNameInUseIsRefusedOnTheCard()
    {
        QFETCH(QString, device);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        startOnServer();
        if (QTest::currentTestFailed())
            return;
        DeviceCard *renamed = card(device);
        const QString before = renamed->device().displayName();
        const std::optional<QString> stored = storedName(device);
        // As a screen reader types and presses.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(renamed->nameField());
        field->setText(QAccessible::Value, typed);
        QCOMPARE(renamed->nameField()->text(), typed);
        press(renamed->renameButton(), By::reader);
        if (other.isEmpty()) {
            QTRY_COMPARE(card(device)->device().displayName(), typed);
            QCOMPARE(storedName(device), std::optional(typed));
            QVERIFY(!bar());
            return;
        }
        QTRY_VERIFY(bar());
        const QString said = QStringLiteral("another output is called \"%1\" already").arg(other);
        QVERIFY2(bar()->text().contains(said), qPrintable(bar()->text()));
        QCOMPARE(QAccessible::queryAccessibleInterface(bar())->text(QAccessible::Name), bar()->text());
        QCOMPARE(storedName(device), stored);
        QCOMPARE(card(device)->device().displayName(), before);
        QCOMPARE(card(device)->nameField()->text(), stored.value_or(QString()));
        QCOMPARE(field->text(QAccessible::Value), stored.value_or(QString()));
    }

    // The clear button takes the name at once and offers it back.
    void clearingANameCanBeUndone_data()
    {
        QTest::addColumn<By>("by");
        QTest::newRow("by mouse") << By::mouse;
        QTest::newRow("by keys") << By::keys;
        QTest::newRow("by a screen reader") << By::reader;
    }
    void clearingANameCanBeUndone()
    {
        QFETCH(By, by);
        startOnServer();
        if (QTest::currentTestFailed())
            return;
        DeviceCard *speakers = card(QStringLiteral("Speakers"));
        QVERIFY(speakers->clearButton()->isVisible());
        press(speakers->clearButton(), by);
        QTRY_VERIFY(!card(QStringLiteral("Speakers"))->device().isRenamed());
        QCOMPARE(storedName(QStringLiteral("Speakers")), std::nullopt);
        QTRY_VERIFY(bar());
        QCOMPARE(bar()->text(), QStringLiteral("Cleared the name \u201cDesk Speakers\u201d."));
        QVERIFY(bar()->actionButton() && bar()->actionButton()->text() == QStringLiteral("Undo"));
        if (by != By::reader) // the focus stays in the card, not on what follows the cross
            QCOMPARE(QApplication::focusWidget(), card(QStringLiteral("Speakers"))->nameField());
        nothingUnderTheBar();
        if (QTest::currentTestFailed())
            return;

        press(bar()->actionButton(), by);
        QTRY_COMPARE(storedName(QStringLiteral("Speakers")), std::optional(QStringLiteral("Desk Speakers")));
        QTRY_COMPARE(card(QStringLiteral("Speakers"))->device().displayName(), QStringLiteral("Desk Speakers"));
        QCOMPARE(card(QStringLiteral("Speakers"))->nameField()->text(), QStringLiteral("Desk Speakers"));
        QCOMPARE(QApplication::focusWidget(), card(QStringLiteral("Speakers"))->nameField());
        QVERIFY(!bar());
    }

    // Hide takes the card away with a message and an Undo; the focus goes
    // to the next card's name field, never to the Hide that comes under the
    // pointer; the Hidden section stands at the foot of the device's kind.
    void hidingADeviceCanBeUndone_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<By>("by");
        QTest::addColumn<QString>("next"); // whose name field has the focus after
        QTest::newRow("the first output, by mouse")
            << QStringLiteral("Speakers") << By::mouse << QStringLiteral("Headset");
        QTest::newRow("the last output, by keys") << QStringLiteral("Headset") << By::keys << QStringLiteral("Mic");
        QTest::newRow("the last card, by a screen reader")
            << QStringLiteral("Line") << By::reader << QStringLiteral("Mic");
    }
    void hidingADeviceCanBeUndone()
    {
        QFETCH(QString, device);
        QFETCH(By, by);
        QFETCH(QString, next);
        startOnServer();
        if (QTest::currentTestFailed())
            return;
        QList<QString> order;
        for (DeviceCard *c : _page->cards())
            order << c->device().systemName();
        const AudioDeviceType type = card(device)->device().type();
        const QString shown = card(device)->device().displayName();
        press(card(device)->hideButton(), by);
        QTRY_VERIFY(!card(device));
        QVERIFY(_f->storage().getAllDeviceFacts().value().value(id(device))->hidden);
        QCOMPARE(QApplication::focusWidget(), card(next)->nameField());

        DeviceSection *hidden = _page->hiddenSection(type);
        QVERIFY(hidden && !_page->hiddenSection(type == AudioDeviceType::output ? AudioDeviceType::input
                                                                                : AudioDeviceType::output));
        QCOMPARE(hidden->title(), QStringLiteral("Hidden (1)"));
        QCOMPARE(hidden->rows().first().name, shown);
        QVERIFY(!hidden->toggle()->icon().isNull()); // the kind's icon
        QCOMPARE(QAccessible::queryAccessibleInterface(hidden->toggle())->text(QAccessible::Description),
                 type == AudioDeviceType::output ? QStringLiteral("Output devices") : QStringLiteral("Input devices"));
        // At the foot of its kind: below its kind's cards, above the other kind's.
        settle();
        const auto top = [](QWidget *w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
        for (DeviceCard *c : _page->cards()) {
            const bool above = c->device().type() == type || type == AudioDeviceType::input; // inputs come last
            QVERIFY2((top(c) < top(hidden)) == above, qPrintable(c->device().systemName()));
        }

        QTRY_VERIFY(bar());
        QCOMPARE(bar()->text(), QStringLiteral("Hid \u201c%1\u201d.").arg(shown));
        QVERIFY(bar()->actionButton() && bar()->actionButton()->text() == QStringLiteral("Undo"));
        nothingUnderTheBar();
        if (QTest::currentTestFailed())
            return;

        press(bar()->actionButton(), by);
        QTRY_VERIFY(card(device));
        QVERIFY(!_f->storage().getAllDeviceFacts().value().value(id(device))->hidden);
        QList<QString> back;
        for (DeviceCard *c : _page->cards())
            back << c->device().systemName();
        QCOMPARE(back, order);
        QCOMPARE(QApplication::focusWidget(), card(device)->nameField());
        QVERIFY(!_page->hiddenSection(type));
    }

    // Made the default, the button stays where it was, disabled and saying
    // so; nothing after it moves, and the focus does not land on the test
    // sound, so a second press plays nothing.
    void makeDefaultStaysInItsPlace_data()
    {
        QTest::addColumn<By>("by");
        QTest::newRow("by mouse") << By::mouse;
        QTest::newRow("by keys") << By::keys;
        QTest::newRow("by a screen reader") << By::reader;
    }
    void makeDefaultStaysInItsPlace()
    {
        QFETCH(By, by);
        startOnServer();
        if (QTest::currentTestFailed())
            return;
        DeviceCard *headset = card(QStringLiteral("Headset"));
        QPushButton *make = headset->makeDefaultButton();
        const QRect makeAt = inWindow(make), playAt = inWindow(headset->testSoundButton());
        const QRect copyAt = inWindow(headset->copyCommandButton());
        QVERIFY(make->isEnabled());
        press(make, by);
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("sonalyn_test_headset"));
        QTRY_VERIFY(card(QStringLiteral("Headset"))->device().isDefault());
        QVERIFY(make->isVisible() && !make->isEnabled());
        QCOMPARE(make->text(), QStringLiteral("Is Default"));
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(make);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Is Default"));
        QCOMPARE(reader->text(QAccessible::Description), QStringLiteral("Headset"));
        QVERIFY(reader->state().disabled);
        settle();
        QCOMPARE(inWindow(make), makeAt);
        QCOMPARE(inWindow(headset->testSoundButton()), playAt);
        QCOMPARE(inWindow(headset->copyCommandButton()), copyAt);
        QVERIFY(QApplication::focusWidget() != headset->testSoundButton());
        if (by != By::reader)
            QCOMPARE(QApplication::focusWidget(), headset->nameField());
        // The former default offers it again, in the same place.
        DeviceCard *speakers = card(QStringLiteral("Speakers"));
        QVERIFY(speakers->makeDefaultButton()->isEnabled());
        QCOMPARE(speakers->makeDefaultButton()->text(), QStringLiteral("Make Default"));
        QCOMPARE(inWindow(speakers->makeDefaultButton()).width(), makeAt.width());
        // A second click on the same spot finds the disabled button.
        QCOMPARE(_f->window.childAt(makeAt.center()), make);
    }
};

QTEST_MAIN(TstCardSlips)
#include "tst_CardSlips.moc"
