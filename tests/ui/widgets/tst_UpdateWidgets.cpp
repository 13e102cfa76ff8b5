/*
 * Drives the update dialog, the message bars and the prompter that raises both, using simulated
 * clicks and keys on a shown window, with fakes in place of the tray and the URL opener. A fresh
 * parent window is built before each test function or data row and destroyed after it, taking
 * along the widgets still parented to it. Results are read from the widgets and from what the
 * fakes recorded. Closing is checked with guarded pointers and retrying macros, since a closed
 * widget may live on until the event loop runs.
 */
#include "app/WidgetUpdatePrompter.h"
#include "services/UpdateService.h"
#include "support/FakeTray.h"
#include "support/FakeUrlOpener.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/UpdateDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TstUpdateWidgets : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> _window;

    QWidget *place() { return _window.get(); }
    // Searches the whole subtree and keeps what isVisible() reports, so a bar already hidden but
    // not yet deleted is not counted. Nothing under a hidden parent is found either, which is why
    // the hidden window case below calls findChildren() itself.
    template <typename T> QList<T *> shownChildren()
    {
        QList<T *> result;
        for (T *w : _window->findChildren<T *>())
            if (w->isVisible())
                result << w;
        return result;
    }

private slots:
    void init()
    {
        _window = std::make_unique<QWidget>();
        _window->resize(800, 600);
        _window->show();
        // The visibility checks and mouse events need a window that is really on screen. When this
        // fails, Qt Test skips the test function that would have followed.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup() { _window.reset(); }

    void theDialogShowsTheTextsAsPlainText()
    {
        UpdateInfo info{true, QStringLiteral("1.1.0"), QString(), QString()};
        auto *dialog = new UpdateDialog(place(), info, QStringLiteral("1.0.2"), {});
        dialog->open();
        QCOMPARE(dialog->latestLabel()->text(), QStringLiteral("Sonalyn v1.1.0"));
        QCOMPARE(dialog->currentLabel()->text(), QStringLiteral("Current: v1.0.2"));
        // Empty release notes give a null notesLabel(), not a label without text, so code that
        // reads it has to check first.
        QVERIFY(!dialog->notesLabel());
        QCOMPARE(dialog->laterButton()->text(), QStringLiteral("Later"));
        QCOMPARE(dialog->downloadButton()->text(), QStringLiteral("Download"));
        dialog->reject();

        info.latestVersion = QString();
        // The markup has to appear as typed. A QLabel left at Qt::AutoText would render this
        // string as rich text while text() still returned it unchanged, so the format is compared
        // as well as the text.
        info.releaseNotes = QStringLiteral("<b>Bold?</b> <img src=x>");
        auto *second = new UpdateDialog(place(), info, QStringLiteral("1.0.2"), {});
        QCOMPARE(second->latestLabel()->text(), QStringLiteral("Sonalyn v"));
        QVERIFY(second->notesLabel());
        QCOMPARE(second->notesLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(second->latestLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(second->notesLabel()->text(), info.releaseNotes);
        // This dialog was never opened, so it is handed to deleteLater() instead of being closed
        // with reject().
        second->deleteLater();
    }

    // "Later", a click outside the panel and Escape close it; "Download"
    // closes it first, then hands on the address.
    void theDialogCloses_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("later") << 0;
        QTest::newRow("click outside") << 1;
        QTest::newRow("escape") << 2;
        QTest::newRow("download") << 3;
    }
    // Each row closes the dialog in one way and must produce exactly one finished signal, so a
    // path that both rejects and accepts would fail here.
    void theDialogCloses()
    {
        QFETCH(int, how);
        bool downloaded = false;
        // The QPointer turns null when the dialog is destroyed, so the last check can wait for the
        // deletion without touching a dangling pointer.
        QPointer<UpdateDialog> dialog = new UpdateDialog(place(), UpdateInfo{true, QStringLiteral("2"), {}, {}},
                                                         QStringLiteral("1.0.2"), [&] { downloaded = true; });
        dialog->open();
        QVERIFY(dialog->isVisible());
        QSignalSpy finished(dialog.data(), &OverlayDialog::finished);
        // Row 1 clicks the dialog widget itself at (5, 5), close to its top left corner; the row
        // depends on the panel not reaching that point.
        if (how == 0)
            QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == 2)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        // The signal's first argument tells a download from a dismissal: true for how 3, false for
        // 0, 1 and 2.
        QCOMPARE(finished.first().first().toBool(), how == 3);
        QCOMPARE(downloaded, how == 3);
        QTRY_VERIFY(!dialog);
    }

    void theDialogOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://nimbrel.com/sonalyn.dmg") << true;
        QTest::newRow("file") << QStringLiteral("file:///bin/sh") << false;
        QTest::newRow("empty") << QString() << false;
    }
    // The address goes in as plain text, so the filtering has to happen somewhere between
    // showUpdateDialog() and the opener. For the file row the button is still there to click, but
    // the opener's list must stay empty.
    void theDialogOpensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        FakeUrlOpener opener;
        FakeTray tray;
        WidgetUpdatePrompter prompter(opener, tray);
        prompter.showUpdateDialog(place(), UpdateInfo{true, QStringLiteral("2"), address, {}}, QStringLiteral("1.0.2"));
        const QList<UpdateDialog *> dialogs = shownChildren<UpdateDialog>();
        QCOMPARE(dialogs.size(), 1);
        QTest::mouseClick(dialogs.first()->downloadButton(), Qt::LeftButton);
        QCOMPARE(opener.opened, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>());
    }

    void theMessageBarsDownloadOpensOnlyWebAddresses()
    {
        FakeUrlOpener opener;
        FakeTray tray;
        WidgetUpdatePrompter prompter(opener, tray);
        QVERIFY(prompter.isShown(place()));
        // The last two values ask for 50 ms and for a persistent bar; persistence has to win,
        // which the 200 ms wait further down shows.
        const UpdatePrompter::Message message{QStringLiteral("Update available: v2"), QStringLiteral("Download"),
                                              std::chrono::milliseconds(50), true};
        prompter.showMessage(place(), message, UpdateService::safeDownloadUrl(QStringLiteral("https://nimbrel.com/d")));
        // A bar whose address was refused still appears with its action button; clicking that
        // button just opens nothing.
        prompter.showMessage(place(), message, UpdateService::safeDownloadUrl(QStringLiteral("file:///etc")));
        QList<MessageBar *> bars = shownChildren<MessageBar>();
        QCOMPARE(bars.size(), 2);
        QTest::qWait(200); // past the duration: persistent bars stay
        QCOMPARE(shownChildren<MessageBar>().size(), 2);
        // findChildren() lists children in the order they were added, so bars[0] is the https bar
        // and bars[1] the file one, as long as the bars are not restacked.
        QCOMPARE(bars[0]->text(), QStringLiteral("Update available: v2"));
        QVERIFY(bars[1]->geometry().top() > bars[0]->geometry().top()); // newest at the bottom
        QTest::mouseClick(bars[1]->actionButton(), Qt::LeftButton);
        QTest::mouseClick(bars[0]->actionButton(), Qt::LeftButton);
        // Both buttons were clicked, the file bar's first, yet one address is recorded.
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://nimbrel.com/d"))});
        // The action button also dismisses a persistent bar.
        QTRY_COMPARE(shownChildren<MessageBar>().size(), 0);

        QVERIFY(tray.messages.isEmpty()); // the window was there to see them

        // A window hidden in the tray: the bar waits in it, the tray says so once.
        auto *hiddenPlace = new QWidget(place());
        hiddenPlace->hide();
        QVERIFY(!prompter.isShown(hiddenPlace));
        prompter.showMessage(hiddenPlace, message, std::nullopt);
        // The bar exists but is not visible yet, as its parent is hidden.
        QCOMPARE(hiddenPlace->findChildren<MessageBar *>().size(), 1);
        QCOMPARE(tray.messages, QStringList{QStringLiteral("Sonalyn: Update available: v2")});
        // Showing the parent must be enough to reveal the bar, so it may not have been explicitly
        // hidden while it waited.
        hiddenPlace->show();
        QVERIFY(hiddenPlace->findChildren<MessageBar *>().first()->isVisible());
    }

    void aTransientBarGoesByItself()
    {
        MessageBar::Options options;
        options.duration = std::chrono::milliseconds(100);
        QPointer<MessageBar> bar = MessageBar::show(place(), QStringLiteral("Log copied to clipboard"), options);
        QVERIFY(bar->isVisible());
        // No action text was set in the options, so there is no action button and the accessor
        // returns null.
        QVERIFY(!bar->actionButton());
        QTRY_VERIFY(!bar);
        QPointer<MessageBar> dismissed = MessageBar::show(place(), QStringLiteral("x"), {});
        QTest::mouseClick(dismissed->dismissButton(), Qt::LeftButton);
        QTRY_VERIFY(!dismissed);
    }
};

QTEST_MAIN(TstUpdateWidgets)
#include "tst_UpdateWidgets.moc"
