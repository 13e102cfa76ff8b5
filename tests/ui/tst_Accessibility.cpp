/*
 * Drives the application window with simulated key presses and reads it back through Qt's
 * accessibility tree, checking names, roles, tab order, shortcuts and the drawn focus ring. Qt
 * Test builds a new fixture before each test row and drops it afterwards; a test then calls
 * makeApp, waits for the device cards where it needs them, and acts through shell(), home() and
 * press(). Keys go to whichever widget has the focus, so tests set or check the focus before
 * pressing. Results are compared with the interface, the state held by the root and, for names and
 * settings, the storage. Changes that arrive through the event loop are awaited with the QTRY
 * macros.
 */
#include "app/SonalynApp.h"
#include "core/storage/BoxCodec.h"
#include "core/theme/ThemeFamily.h"
#include "core/theme/ThemeNotifier.h"
#include "providers/AudioDevicesNotifier.h"
#include "support/ShellFixture.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/NavigationBar.h"
#include "ui/widgets/OverlayDialog.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/SwitchRow.h"
#include "ui/widgets/ThemeRoles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Qt owns the returned interface and keeps it in its cache, so callers must not delete it. The
// result is null for a widget without one.
QAccessibleInterface *accessible(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w);
}

// A missing interface reads as an empty name, so a comparison fails with a plain mismatch instead
// of a null access.
QString nameOf(QWidget *w)
{
    QAccessibleInterface *a = accessible(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// Assistive technology hears these: what they are, as it is told.
const QList<QAccessible::Role> InteractiveRoles{
    QAccessible::PushButton, QAccessible::RadioButton, QAccessible::EditableText, QAccessible::ComboBox,
    QAccessible::Slider,     QAccessible::List,        QAccessible::Link,         QAccessible::PageTab};

} // namespace

// Only the fixture is owned here. Pages and cards are looked up again through shell() and home()
// after a change, because a rename or a page change can replace the widgets a test held before.
class TstAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> _f;
    SonalynApp *_app = nullptr; // the root's, in the fixture's window

    AppShell *shell() { return _app->shell(); }

    // The width picks the layout under test: the default 1000 gives the navigation rail, 600 the
    // bottom bar. The window must be active before a test goes on, since
    // QApplication::focusWidget() and setFocus() depend on it.
    void makeApp(int width = 1000, int height = 900)
    {
        _f->showShell(width, height);
        _app = _f->root->app();
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
    }

    // Null whenever another page than the devices page is shown, so tests select page 0 before
    // using it.
    HomeScreen *home() { return qobject_cast<HomeScreen *>(shell()->currentPage()); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Without a focused widget the key goes to the application widget, so that window
        // shortcuts such as Ctrl+2 can be pressed before anything was focused.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : _app;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // The names heard while tabbing once round the window from the first destination.
    QStringList tabCycle()
    {
        // Starting from a fixed button makes the list comparable between pages, whichever
        // destination is selected.
        shell()->navigation()->button(0)->setFocus(Qt::TabFocusReason);
        QStringList names;
        QWidget *start = QApplication::focusWidget();
        // The name is taken before Tab moves on, so the start is listed once, at the front, and
        // not again when the focus returns to it. The limit of 100 names ends the loop if the
        // focus never comes back.
        do {
            names << nameOf(QApplication::focusWidget());
            press(Qt::Key_Tab);
        } while (QApplication::focusWidget() != start && names.size() < 100);
        return names;
    }

    // Every control the keyboard can reach on the page shown, with its name and role.
    void checkEveryControl()
    {
        // This finds descendants at any depth, including those of pages not shown; the visibility
        // test below drops them.
        const QList<QWidget *> all = _app->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *w : all) {
            // TabFocus is one bit of the policy: StrongFocus and WheelFocus contain it, ClickFocus
            // and NoFocus do not. Disabled widgets are skipped because Tab passes over them.
            if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled())
                continue;
            QAccessibleInterface *a = accessible(w);
            QVERIFY2(a, w->metaObject()->className());
            const QString what =
                QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + a->text(QAccessible::Name);
            // Trimmed, so that a name made of blanks counts as missing. The message still carries
            // the class name, which is what identifies a nameless control.
            QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
            QVERIFY2(InteractiveRoles.contains(a->role()),
                     qPrintable(what + QStringLiteral(" role %1").arg(int(a->role()))));
            ++checked;
        }
        // Guards against a filter that matches nothing and so passes. The four destinations alone
        // give 4, so the page shown must add at least one control of its own.
        QVERIFY(checked >= 5);
    }

private slots:
    void initTestCase() {}
    // Runs before each test function and again for each data row, so no row sees the names or
    // settings another one stored.
    void init() { _f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // The application belongs to the fixture's root, so the plain pointer is cleared before
        // the fixture destroys what it points to.
        _app = nullptr;
        _f.reset();
    }

    void everyControlHasANameAndARole_data()
    {
        // The number is the index handed to AppShell::select, in the order of the navigation
        // buttons.
        QTest::addColumn<int>("page");
        QTest::newRow("devices") << 0;
        QTest::newRow("settings") << 1;
        QTest::newRow("about") << 2;
        QTest::newRow("log") << 3;
    }
    void everyControlHasANameAndARole()
    {
        QFETCH(int, page);
        makeApp();
        // Devices arrive through the event loop. This wait has to come before select(), because
        // home() is null once another page is current.
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        shell()->select(page);
        checkEveryControl();
    }

    void theDevicesPageReadsAsItShows()
    {
        makeApp();
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        QAccessibleInterface *tab = accessible(shell()->navigation()->button(1));
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("Settings"));
        QCOMPARE(tab->role(), QAccessible::PageTab);
        // The application starts on page 0, so the first tab is selected and the second is not.
        QVERIFY(!tab->state().selected);
        QVERIFY(accessible(shell()->navigation()->button(0))->state().selected);
        // A screen reader can press it, as a click would.
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Compared without waiting: the action has to change the page before doAction returns. The
        // devices page must then be selected again before home() can be used.
        QCOMPARE(shell()->selectedIndex(), 1);
        shell()->select(0);
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        // Renamed, the card is heard with its custom name, its system name,
        // the default badge and its id; section titles with their counts.
        QVERIFY(
            QCoro::waitFor(_f->root->memory().renameDevice(home()->cards()[0]->device().id(), QStringLiteral("Desk"))));
        // The rename reaches the cards later than the storage, hence the wait. The card is fetched
        // anew on each try because the list is remade.
        QTRY_COMPARE(home()->cards()[0]->device().displayName(), QStringLiteral("Desk"));
        QAccessibleInterface *card = accessible(home()->cards()[0]);
        QCOMPARE(card->role(), QAccessible::Grouping);
        // The custom name comes first and the system name follows it; an unnamed card, like the
        // microphone further down, is heard by its system name alone.
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("Desk, System: MacBook Pro Speakers"));
        QCOMPARE(card->text(QAccessible::Description), QStringLiteral("ID: ") + home()->cards()[0]->device().id());
        QCOMPARE(nameOf(home()->cards()[0]->clearButton()), QStringLiteral("Clear custom name"));
        // The field keeps its prompt as its name even when it holds a custom name; the current
        // value, "Desk", is heard as its description.
        QCOMPARE(nameOf(home()->cards()[0]->nameField()), QStringLiteral("Enter custom name..."));
        QCOMPARE(home()->cards()[0]->nameField()->accessibleDescription(), QStringLiteral("Desk"));
        // Headings and cards in reading order, also after the rename remade the list.
        QStringList heard;
        // Headings and cards of both sections are direct children of one parent, so a single pass
        // over its children gives the reading order. Children with other roles are left out.
        QAccessibleInterface *list = accessible(home()->cards()[0]->parentWidget());
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface *child = list->child(i);
                child->role() == QAccessible::Heading || child->role() == QAccessible::Grouping)
                heard << child->text(QAccessible::Name);
        // Two cards in all, one per section, hence a count of 1 in both headings.
        QCOMPARE(heard, QStringList({QStringLiteral("Output Devices (1)"),
                                     QStringLiteral("Desk, System: MacBook Pro Speakers"),
                                     QStringLiteral("Input Devices (1)"), QStringLiteral("MacBook Pro Microphone")}));
    }

    void tabOrder_data()
    {
        // The expected lists hold one full round. For the devices that is 4 destinations, Refresh
        // and 3 stops for each of 2 cards, 11 in all; the clear button is missing because neither
        // device has a custom name. Settings has 4 + 11 = 15 stops.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        const QStringList destinations{QStringLiteral("Devices"), QStringLiteral("Settings"), QStringLiteral("About"),
                                       QStringLiteral("Log")};
        // Within a card as the eye reads it: Hide, at the top right, first.
        QTest::newRow("devices") << 0 << destinations + QStringList{QStringLiteral("Refresh devices"),
                                                                    QStringLiteral("Hide"),
                                                                    QStringLiteral("Enter custom name..."),
                                                                    QStringLiteral("Rename"),
                                                                    QStringLiteral("Hide"),
                                                                    QStringLiteral("Enter custom name..."),
                                                                    QStringLiteral("Rename")};
        // The theme box is heard by its value where its label names it (Linux);
        // the variant selector is one stop, its arrows move within.
#ifdef Q_OS_LINUX
        const QString themeBox = QStringLiteral("Dracula");
#else
        const QString themeBox = QStringLiteral("Theme");
#endif
        QTest::newRow("settings") << 1
                                  << destinations + QStringList{themeBox,
                                                                QStringLiteral("Dark"),
                                                                QStringLiteral("UI Scale"),
                                                                QStringLiteral("Dyslexia-Friendly Font"),
                                                                QStringLiteral("Run at Startup"),
                                                                QStringLiteral("Minimize to Tray"),
                                                                QStringLiteral("Auto-Check for Updates"),
                                                                QStringLiteral("Check for Updates"),
                                                                QStringLiteral("Clear All Names"),
                                                                QStringLiteral("Export Names\u2026"),
                                                                QStringLiteral("Import Names\u2026")};
    }
    void tabOrder()
    {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        makeApp();
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        shell()->select(page);
        const QStringList cycle = tabCycle();
        // The whole cycle is printed on failure, so a control that moved shows up with its
        // neighbours.
        QVERIFY2(cycle == expected, qPrintable(cycle.join(QStringLiteral(" | "))));
    }

    // Ctrl+Down and Ctrl+Up go to the next and the previous card's name
    // field, from anywhere in a card, across the sections (past the Not
    // connected one between outputs and inputs), scrolled into view; at the
    // ends of the list they leave the focus where it is.
    void ctrlArrowsMoveFromCardToCard_data()
    {
        QTest::addColumn<int>("fromCard"); // -1: the page's Refresh button
        QTest::addColumn<QString>("fromControl");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toCard"); // -1: the focus stays
        // Held as int because the column is declared as int, and a row's values must match the
        // column types exactly.
        const int down = Qt::Key_Down, up = Qt::Key_Up;
        // Cards are numbered across the sections: 0 to 2 are the outputs, 3 is the input. From
        // card 2, Ctrl+Down therefore has to reach 3. The control name is left empty where
        // fromCard is -1, as it isn't read then.
        QTest::newRow("from the page's header to the first card") << -1 << QString() << down << 0;
        QTest::newRow("a field to the next card's") << 0 << QStringLiteral("field") << down << 1;
        QTest::newRow("a card's button to the next card") << 0 << QStringLiteral("Rename") << down << 1;
        QTest::newRow("Hide to the next card") << 1 << QStringLiteral("Hide") << down << 2;
        QTest::newRow("the last output to the first input") << 2 << QStringLiteral("field") << down << 3;
        QTest::newRow("back up into the outputs") << 3 << QStringLiteral("field") << up << 2;
        QTest::newRow("a card's button to the card before") << 1 << QStringLiteral("Rename") << up << 0;
        QTest::newRow("down from the last card") << 3 << QStringLiteral("field") << down << -1;
        QTest::newRow("up from the first card") << 0 << QStringLiteral("field") << up << -1;
        QTest::newRow("up from the page's header") << -1 << QString() << up << -1;
    }
    void ctrlArrowsMoveFromCardToCard()
    {
        QFETCH(int, fromCard);
        QFETCH(QString, fromControl);
        QFETCH(int, key);
        QFETCH(int, toCard);
        // The report and the names file are both put in place before makeApp brings the
        // application up, so the first listing already has three outputs, one input and the named
        // device that is absent.
        _f->profiler.setReport(R"({"SPAudioDataType": [{"_name": "coreaudio_device", "_items": [
            {"_name": "Desk Speakers", "coreaudio_device_output": 2, "coreaudio_default_audio_output_device": "spaudio_yes"},
            {"_name": "Headphones", "coreaudio_device_output": 2},
            {"_name": "Display Audio", "coreaudio_device_output": 2},
            {"_name": "Microphone", "coreaudio_device_input": 1, "coreaudio_default_audio_input_device": "spaudio_yes"}
        ]}]})");
        // A named output not connected now: its section lies between the outputs and the inputs.
        QVERIFY(writeFile(_f->home.storeDir() + QStringLiteral("/devicenames.dolm"),
                          BoxCodec::encodePut(QStringLiteral("macos-out-1"), QStringLiteral("Old Speakers")).value()));
        makeApp(1000, 420); // too short for all the cards: the list scrolls
        // Three outputs and one input make 4: the device not connected has a section but does not
        // count among cards().
        QTRY_COMPARE(home()->cards().size(), size_t(4));
        // Without this section the step from card 2 to card 3 would not cross anything.
        QVERIFY(home()->notConnectedSection(AudioDeviceType::output));
        QCoreApplication::processEvents();
        // With no object name given, findChild returns the first IconButton it meets, so this
        // relies on Refresh being that one.
        QWidget *from = home()->findChild<IconButton *>(); // Refresh
        if (fromCard >= 0) {
            DeviceCard *card = home()->cards()[size_t(fromCard)];
            // The cast gives both branches of the conditional a common type. Any name other than
            // "field" or "Hide" picks the Rename button.
            from = fromControl == QLatin1String("field")  ? static_cast<QWidget *>(card->nameField())
                   : fromControl == QLatin1String("Hide") ? card->hideButton()
                                                          : card->renameButton();
        }
        from->setFocus(Qt::TabFocusReason);
        // Makes sure the key starts from the intended control: a hidden or disabled widget would
        // not take the focus, and press() would send the key elsewhere.
        QCOMPARE(QApplication::focusWidget(), from);
        press(key, Qt::ControlModifier);
        // A toCard of -1 expects the focus on the very widget it started from. Otherwise the
        // target is the card's name field, even when the start was a button.
        QWidget *expected = toCard < 0 ? from : home()->cards()[size_t(toCard)]->nameField();
        QCOMPARE(QApplication::focusWidget(), expected);
        // The field it went to shows, whole.
        if (toCard >= 0) {
            QCoreApplication::processEvents();
            // visibleRegion leaves out what the scroll area cuts off, so the two rectangles are
            // equal only when no edge of the field is outside the view.
            QCOMPARE(expected->visibleRegion().boundingRect(), expected->rect());
        }
    }

    // In a narrow window the bar is at the bottom: the page comes first.
    void bottomBarComesLast()
    {
        makeApp(600);
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        const QStringList cycle = tabCycle();
        // The cycle is a ring entered at the bar's first button, so the bar fills positions 0 to 3
        // although the page precedes it in the window.
        QCOMPARE(cycle.mid(0, 4), QStringList({QStringLiteral("Devices"), QStringLiteral("Settings"),
                                               QStringLiteral("About"), QStringLiteral("Log")}));
        // value(4) gives an empty string for a cycle that is too short, which fails the comparison
        // instead of reading past the end.
        QCOMPARE(cycle.value(4), QStringLiteral("Refresh devices")); // round the window to the top of the page
    }

    void renameAndClearWithTheKeyboardAlone()
    {
        makeApp();
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        DeviceCard *card = home()->cards()[1];
        // Copied now, because the card may be gone once the rename has remade the list, and the id
        // is still needed to look in the storage.
        const QString id = card->device().id();
        shell()->navigation()->button(0)->setFocus(Qt::TabFocusReason);
        // Gets there by Tab alone, as a user would. By the order tabOrder expects, the second
        // card's field is the tenth stop, nine presses from the first destination.
        while (QApplication::focusWidget() != card->nameField())
            press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Podcast mic"));
        press(Qt::Key_Return);
        QTRY_COMPARE(home()->cards()[1]->device().displayName(), QStringLiteral("Podcast mic"));
        // Looks past the interface to what was stored. A missing id turns into an empty string and
        // fails the comparison.
        QCOMPARE(_f->storage().getAllCustomNames().value().value(id).value_or(QString()),
                 QStringLiteral("Podcast mic"));

        // Now the clear button is there, right after Rename.
        card = home()->cards()[1];
        // Uses the card fetched after the rename; the earlier pointer may belong to a list that no
        // longer exists.
        card->nameField()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->renameButton()));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->clearButton()));
        press(Qt::Key_Space);
        // Space on the clear button has to take the custom name away, which leaves the field empty
        // for the typing that follows.
        QTRY_VERIFY(!home()->cards()[1]->device().isRenamed());

        // Enter presses buttons too: rename again by the Rename button.
        card = home()->cards()[1];
        card->nameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(card->nameField(), QStringLiteral("Mic"));
        press(Qt::Key_Tab);
        // Key_Enter with the keypad modifier is the Enter of the number pad, a different key from
        // the Return pressed above.
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(home()->cards()[1]->device().displayName(), QStringLiteral("Mic"));
    }

    void arrowKeysMoveAlongTheNavigation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("forward");
        QTest::addColumn<int>("backward");
        // The arrows follow the direction of the bar: up and down along the rail, left and right
        // along the bottom bar.
        QTest::newRow("rail") << 1000 << int(Qt::Key_Down) << int(Qt::Key_Up);
        QTest::newRow("bottom bar") << 600 << int(Qt::Key_Right) << int(Qt::Key_Left);
    }
    void arrowKeysMoveAlongTheNavigation()
    {
        QFETCH(int, width);
        QFETCH(int, forward);
        QFETCH(int, backward);
        makeApp(width);
        NavigationBar *nav = shell()->navigation();
        nav->button(0)->setFocus(Qt::TabFocusReason);
        press(forward);
        press(forward);
        // Two steps from button 0 give button 2.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nav->button(2)));
        QCOMPARE(shell()->selectedIndex(), 0); // moving is not choosing
        press(Qt::Key_Return);
        QCOMPARE(shell()->selectedIndex(), 2);
        nav = shell()->navigation();
        // Choosing a page must leave the focus on the button that chose it, so the arrows can go
        // on from there.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nav->button(2)));
        // From button 2 the three steps go to 1, to 0 and then round to 3.
        press(backward);
        press(backward);
        press(backward); // round to the last
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nav->button(3)));
        press(Qt::Key_Space);
        QCOMPARE(shell()->selectedIndex(), 3);
    }

    // A switch is a button pressed or not, and its accessible actions store
    // the setting as a click does; the variant selector is three radio buttons.
    void switchesAndTheSelectorReadAsWhatTheyAre()
    {
        makeApp();
        shell()->select(1);
        auto *settings = qobject_cast<SettingsScreen *>(shell()->currentPage());
        QAccessibleInterface *toggle = accessible(settings->minimizeToTrayRow()->toggle());
        // QAccessible::Button is another name for PushButton, so a switch also passes the role
        // list used by checkEveryControl.
        QCOMPARE(toggle->role(), QAccessible::Button);
        QCOMPARE(toggle->text(QAccessible::Name), QStringLiteral("Minimize to Tray"));
        QVERIFY(toggle->state().checkable && !toggle->state().checked);
        QVERIFY(toggle->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(_f->root->settings().state()->minimizeToTray());
        // Read once, without waiting: by the time the state shows the new value, it must already
        // be stored.
        QVERIFY(_f->storage().get(SettingsKeys::minimizeToTray).value());
        // A switch that is on reports both flags, checked and pressed.
        QVERIFY(toggle->state().checked && toggle->state().pressed);
        // Pressing does the same as toggling, so the setting goes back to off.
        toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!_f->root->settings().state()->minimizeToTray());

        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *segment = accessible(settings->variantButton(i));
            QCOMPARE(segment->role(), QAccessible::RadioButton);
            // Exactly one segment is checked, at first the one for variant 0.
            QCOMPARE(segment->state().checked, i == 0);
        }
        QCOMPARE(accessible(settings->variantButton(2))->text(QAccessible::Name), QStringLiteral("Hi-Con"));
        accessible(settings->variantButton(1))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The theme changes before doAction returns, while the stored value may follow later,
        // hence the wait on the next line. It is stored as the word "light", not as a number.
        QCOMPARE(_f->root->theme().state()->variant(), ThemeVariant::light);
        QTRY_COMPARE(_f->storage().get(SettingsKeys::themeVariant).value(), QStringLiteral("light"));
    }

    void variantSelectorTakesArrows()
    {
        makeApp();
        shell()->select(1);
        auto *settings = qobject_cast<SettingsScreen *>(shell()->currentPage());
        settings->variantButton(0)->setFocus(Qt::TabFocusReason);
        // The arrow brings the focus to the next segment, and Space then chooses it. Button index
        // and ThemeVariant value agree, so button 1 gives variant 1.
        press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(settings->variantButton(1)));
        press(Qt::Key_Space);
        QCOMPARE(int(_f->root->theme().state()->variant()), 1);
    }

    void shortcuts()
    {
        makeApp();
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        // Ctrl and a digit select the page one below that digit: 2 gives index 1, 4 gives 3 and 1
        // gives 0.
        press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(shell()->selectedIndex(), 1);
        press(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(shell()->selectedIndex(), 3);
        press(Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(shell()->selectedIndex(), 0);
        // Coming back to the page, the list has to be complete first, so that the loading state
        // seen below belongs to the refresh asked for here.
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        // A refresh shows the loading state before the list comes back.
        bool sawLoading = false;
        // The |= keeps a loading state once seen, even if later changes end it. The lambda refers
        // to a local variable, so the connection has to be cut before this function returns.
        const auto connection = connect(&_f->root->devices(), &StateNotifier::stateChanged, this, [this, &sawLoading] {
            sawLoading |= _f->root->devices().state()->isLoading();
        });
        press(Qt::Key_R, Qt::ControlModifier);
        // Checked without waiting: the loading state must be announced while the key press is
        // still being handled.
        QVERIFY(sawLoading);
        disconnect(connection);
        // The fixture counts requests to quit, so the test can go on after Ctrl+Q and compare the
        // count before and after.
        QCOMPARE(_f->quits, 0);
        press(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(_f->quits, 1);
    }

    void escapeClosesBarsAndDialogs()
    {
        makeApp();
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        MessageBar::Options options;
        options.persist = true;
        MessageBar *bar = MessageBar::show(home(), QStringLiteral("Renamed"), options);
        // A QPointer turns null when its object is destroyed, so it can show that the bar is
        // really gone and not just hidden. The plain pointer must not be used after Escape.
        QPointer<MessageBar> watched(bar);
        QCOMPARE(accessible(bar)->role(), QAccessible::AlertMessage);
        // The focus is in the page, not in the bar: Escape has to close the bar from there too.
        home()->cards()[0]->nameField()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!watched);

        // Tab goes round the dialog's own buttons, never behind it.
        auto *dialog = new OverlayDialog(_app);
        // Created without a parent; adding them to the panel's layout hands them to the dialog's
        // widgets, which delete them with the dialog.
        auto *first = new QPushButton(QStringLiteral("Later"));
        auto *second = new QPushButton(QStringLiteral("Download"));
        dialog->panelLayout()->addWidget(first);
        dialog->panelLayout()->addWidget(second);
        QPointer<OverlayDialog> open(dialog);
        dialog->open();
        QVERIFY(dialog->isVisible());
        QList<QWidget *> visited;
        for (int i = 0; i < 5; ++i) {
            press(Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        // Two buttons and five presses: the focus comes round twice and ends on the first button.
        // Any widget of the page behind would show up in this list.
        QCOMPARE(visited, (QList<QWidget *>{first, second, first, second, first}));
        // Shift+Tab arrives as Key_Backtab. From the first button it goes round backwards to the
        // second.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));
        press(Qt::Key_Escape);
        // Escape must destroy the dialog, not just hide it; the test never deletes it itself.
        QTRY_VERIFY(!open);
    }

    // The ring around the focused control is in the accent colour of every
    // set, also around a button filled with that colour.
    void theFocusIsDrawnInTheAccentColour()
    {
        makeApp();
        QTRY_COMPARE(home()->cards().size(), size_t(2));
        QPushButton *rename = home()->cards()[0]->renameButton();
        for (const ThemeFamily &family : themeFamilies)
            for (int variant = 0; variant < 3; ++variant) {
                _f->root->theme().setFamily(QString(family.id()));
                _f->root->theme().setVariant(ThemeVariant(variant));
                // Fetched again after each change of theme, so the check does not rest on the
                // button surviving it.
                rename = home()->cards()[0]->renameButton();
                rename->setFocus(Qt::TabFocusReason);
                FocusRing *ring = _app->window()->findChild<FocusRing *>();
                // The ring has to have moved to the button before the window is grabbed, or the
                // picture would show its earlier place.
                QTRY_COMPARE(ring->target(), static_cast<QWidget *>(rename));
                const QImage image = _app->window()->grab().toImage();
                const QRect around = ring->geometry();
                const QColor accent = ThemeRoles::color(ColorRole::accent);
                // A point in the middle of the top stroke: halfway along the ring and half the
                // stroke's width down from its upper edge, so it hits neither the button nor the
                // background.
                const QPoint edge(around.center().x(), around.top() + FocusRing::Width / 2);
                // The grabbed image is in device pixels, the geometry in logical ones. At a ratio
                // of 2, the point (50, 10) is read at (100, 20).
                const QColor seen = image.pixelColor(edge * image.devicePixelRatio());
                const QString what = QString(family.id()) + QStringLiteral(" %1: ").arg(variant) + seen.name() +
                                     QStringLiteral(" for ") + accent.name();
                // Each channel may differ by up to 24: for an accent red of 200, values from 176
                // to 224 pass. On failure the message names the family, the variant and both
                // colours.
                QVERIFY2(std::abs(seen.red() - accent.red()) <= 24 && std::abs(seen.green() - accent.green()) <= 24 &&
                             std::abs(seen.blue() - accent.blue()) <= 24,
                         qPrintable(what));
            }
    }
};

// Provides main() with a QApplication, which widgets need, and runs the private slots as tests.
// The moc output is included below because the Q_OBJECT class is defined in a source file, not in
// a header.
QTEST_MAIN(TstAccessibility)
#include "tst_Accessibility.moc"
