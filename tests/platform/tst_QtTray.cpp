// The XEmbed and macOS tray's menu: entries kept in place across menus,
// names shown as typed, and check marks only ever set by the program.
#include "platform/QtTray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

class TstQtTray : public QObject
{
    Q_OBJECT

    static QList<Tray::MenuItem> menu(const QStringList &outputs, const QString &chosen, QStringList *clicks)
    {
        QList<Tray::MenuItem> items{Tray::MenuItem::heading(QStringLiteral("Outputs"))};
        for (const QString &name : outputs)
            items << Tray::MenuItem::choice(
                QStringLiteral("id-") + name, name, [clicks, name] { *clicks << name; }, name == chosen);
        items << Tray::MenuItem::separator() << Tray::MenuItem::action(QStringLiteral("Quit"), [] {});
        return items;
    }

    // The menu as a person reads it: shortcut marks undone, "---" for a
    // separator, a tick before a chosen entry, headings in brackets.
    static QStringList shown(const QMenu &m)
    {
        QStringList out;
        for (const QAction *a : m.actions()) {
            const QString text = QString(a->text())
                                     .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                                     .remove(QLatin1Char('&'))
                                     .replace(QLatin1Char('\x01'), QLatin1Char('&'));
            out << (a->isSeparator()   ? QStringLiteral("---")
                    : !a->isEnabled()  ? QLatin1Char('[') + text + QLatin1Char(']')
                    : a->isCheckable() ? (a->isChecked() ? QStringLiteral("x ") : QStringLiteral("  ")) + text
                                       : text);
        }
        return out;
    }

private slots:
    void entriesStayInPlaceAndNamesShowAsTyped()
    {
        QtTray tray;
        QStringList clicks;
        QVERIFY(tray.setContextMenu(
            menu({QStringLiteral("Line_Out_2&Co"), QStringLiteral("Desk")}, QStringLiteral("Desk"), &clicks)));
        QCOMPARE(shown(*tray.menu()),
                 (QStringList{QStringLiteral("[Outputs]"), QStringLiteral("  Line_Out_2&Co"), QStringLiteral("x Desk"),
                              QStringLiteral("---"), QStringLiteral("Quit")}));
        QAction *desk = tray.menu()->actions().at(2);

        // A device comes, the default moves: the entry the desktop may be
        // showing is the same object, changed.
        QVERIFY(
            tray.setContextMenu(menu({QStringLiteral("Line_Out_2&Co"), QStringLiteral("Desk"), QStringLiteral("Dock")},
                                     QStringLiteral("Dock"), &clicks)));
        QCOMPARE(shown(*tray.menu()),
                 (QStringList{QStringLiteral("[Outputs]"), QStringLiteral("  Line_Out_2&Co"), QStringLiteral("  Desk"),
                              QStringLiteral("x Dock"), QStringLiteral("---"), QStringLiteral("Quit")}));
        QCOMPARE(tray.menu()->actions().at(2), desk);
        desk->trigger();
        QCOMPARE(clicks, QStringList{QStringLiteral("Desk")});
    }

    // Choosing an entry asks for the change; the ticks stay as the system
    // says until the menu is given again (a click on the default, or one
    // that fails, must not leave no default ticked).
    void choosingAnEntryLeavesTheTicksToTheProgram()
    {
        QtTray tray;
        QStringList clicks;
        QVERIFY(tray.setContextMenu(
            menu({QStringLiteral("Desk"), QStringLiteral("Dock")}, QStringLiteral("Desk"), &clicks)));
        for (const int row : {1, 2}) {
            tray.menu()->actions().at(row)->trigger();
            QCOMPARE(shown(*tray.menu()).mid(1, 2), (QStringList{QStringLiteral("x Desk"), QStringLiteral("  Dock")}));
        }
        QCOMPARE(clicks, (QStringList{QStringLiteral("Desk"), QStringLiteral("Dock")}));
    }

    // Only one output and one input can be the default: the choices under
    // each heading are drawn as radio buttons (an exclusive group, which
    // QMenu draws so), one group a heading.
    void theChoicesUnderAHeadingAreRadioButtons()
    {
        QtTray tray;
        QStringList clicks;
        QList<Tray::MenuItem> items =
            menu({QStringLiteral("Desk"), QStringLiteral("Dock")}, QStringLiteral("Desk"), &clicks);
        items.insert(3, Tray::MenuItem::heading(QStringLiteral("Inputs")));
        items.insert(4, Tray::MenuItem::choice(
                            QStringLiteral("id-mic"), QStringLiteral("Mic"), [] {}, true));
        QVERIFY(tray.setContextMenu(items));
        const QList<QAction *> actions = tray.menu()->actions();
        QCOMPARE(shown(*tray.menu()).mid(0, 5),
                 (QStringList{QStringLiteral("[Outputs]"), QStringLiteral("x Desk"), QStringLiteral("  Dock"),
                              QStringLiteral("[Inputs]"), QStringLiteral("x Mic")}));
        for (const int row : {1, 2, 4})
            QVERIFY2(actions[row]->actionGroup() && actions[row]->actionGroup()->isExclusive(),
                     qPrintable(actions[row]->text()));
        QCOMPARE(actions[1]->actionGroup(), actions[2]->actionGroup());
        QVERIFY(actions[4]->actionGroup() != actions[1]->actionGroup());
        for (const int row : {0, 3, 6})
            QVERIFY(!actions[row]->actionGroup());
    }
};

QTEST_MAIN(TstQtTray)
#include "tst_QtTray.moc"
