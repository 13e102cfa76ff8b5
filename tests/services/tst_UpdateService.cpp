/*
 * Runs the update check against a local HTTP server and looks at the request sent, how the answer
 * is read and what the user would be shown. Each test function and data row gets a new server, an
 * empty prompter record, a fixed time and a new service. A test then sets the answer, runs a check
 * to its end and inspects the server's requests or the prompter's lists. The answer has to be set
 * before the check starts. The service reads the time through a callback onto a field here, so
 * tests move the clock instead of waiting.
 */
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

// Records what the service asks to show.
class FakePrompter final : public UpdatePrompter
{
public:
    bool shown = true;
    QList<Message> messages;
    // Filled together with messages, so the same index in both lists belongs to one call. An empty
    // optional means that the message came without an address to open.
    QList<std::optional<QUrl>> downloads;
    QList<UpdateInfo> dialogs;
    QStringList dialogVersions;

    // A null place counts as not shown, whatever the switch says.
    bool isShown(QObject *place) const override { return place && shown; }
    void showMessage(QObject *, const Message &message, std::optional<QUrl> download) override
    {
        messages << message;
        downloads << download;
    }
    void showUpdateDialog(QObject *, const UpdateInfo &info, const QString &currentVersion) override
    {
        dialogs << info;
        dialogVersions << currentVersion;
    }
};

} // namespace

class TstUpdateService : public QObject
{
    Q_OBJECT

    LocalHttpServer *_server = nullptr;
    FakePrompter _prompter;
    QObject _place;
    // The service's clock. Changing it takes effect in services that already exist, because their
    // callback reads this field at each call.
    QDateTime _now;
    std::unique_ptr<UpdateService> _service;

    // The server must already exist, since its address is copied into the options here. The time
    // limit is a parameter so that the timeout test can use a short one without slowing the
    // others.
    std::unique_ptr<UpdateService> makeService(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        UpdateService::Options options;
        options.baseUrl = _server->baseUrl();
        options.timeLimit = limit;
        options.clock = [this] { return _now; };
        // This test has no App beside it to find the network module next to.
        options.networkModule = QStringLiteral(SONALYN_NETWORK_MODULE);
        return std::make_unique<UpdateService>(QStringLiteral("1.0.2"), _prompter, options);
    }
    // The one service of the run, as the program has it.
    UpdateService &service() { return *_service; }

    void answer(const QByteArray &body, int status = 200, const QByteArray &type = "application/json")
    {
        _server->body = body;
        _server->status = status;
        _server->contentType = type;
    }

private slots:
    // Qt Test calls this before each test function and each data row. The server is created before
    // the service, which needs its address, and the prompter is replaced so that nothing recorded
    // earlier is counted again.
    void init()
    {
        _server = new LocalHttpServer;
        _prompter = FakePrompter();
        _now = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
        _service = makeService();
    }
    void cleanup()
    {
        // The service goes first, while the server it talks to still exists.
        _service.reset();
        delete _server;
    }

    void asksTheRightAddress()
    {
        // An empty object is still an answer: the check returns a value although it names no
        // update.
        answer("{}");
        QVERIFY(QCoro::waitFor(service().checkForUpdate()).has_value());
        QCOMPARE(_server->requests,
                 QStringList{QStringLiteral("/wp-json/quorrel/v1/updates/sonalyn?current_version=1.0.2&platform=") +
                             UpdateService::platform()});
        // Untouched options give the built-in address. Only the URL is built here and no check is
        // run, so the test does not reach out to the real server.
        UpdateService::Options defaults;
        QCOMPARE(
            UpdateService(QStringLiteral("1.0.2"), _prompter, defaults).requestUrl().toString(),
            QStringLiteral("https://nimbrel.com/wp-json/quorrel/v1/updates/sonalyn?current_version=1.0.2&platform=") +
                UpdateService::platform());
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasAnswer");
        QTest::addColumn<QString>("notes");
        QTest::newRow("object") << 200 << QByteArray("application/json")
                                << QByteArray("{\"release_notes\":\"caf\xc3\xa9\"}") << true
                                << QStringLiteral("caf\u00e9");
        // The body is a valid object, so the status alone makes this fail.
        QTest::newRow("404") << 404 << QByteArray("application/json") << QByteArray("{}") << false << QString();
        QTest::newRow("array") << 200 << QByteArray("application/json") << QByteArray("[{}]") << false << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("application/json") << QByteArray("{nope") << false << QString();
        // With no type sent, the lone byte 0xe9 is not valid UTF-8 and is read as Latin-1, where
        // it is é. The row further down with a bad byte under application/json has no such
        // fallback and gives no answer.
        QTest::newRow("Latin-1 without a type") << 200 << QByteArray() << QByteArray("{\"release_notes\":\"caf\xe9\"}")
                                                << true << QStringLiteral("caf\u00e9");
        // The bytes c3 a9 would be one é in UTF-8. As Latin-1 they become two characters, Ã and ©,
        // and that is what the row expects.
        QTest::newRow("text/plain is Latin-1")
            << 200 << QByteArray("text/plain") << QByteArray("{\"release_notes\":\"\xc3\xa9\"}") << true
            << QStringLiteral("\u00c3\u00a9");
        // The same two bytes under the same media type, but the charset parameter takes
        // precedence, also when quoted, so they give a single é.
        QTest::newRow("named charset") << 200 << QByteArray("text/plain; charset=\"UTF-8\"")
                                       << QByteArray("{\"release_notes\":\"\xc3\xa9\"}") << true
                                       << QStringLiteral("\u00e9");
        QTest::newRow("invalid UTF-8") << 200 << QByteArray("application/json")
                                       << QByteArray("{\"release_notes\":\"\xff\"}") << false << QString();
        // The notes alone fill 1048576 bytes, and the JSON around them adds 18 in front and 2
        // behind. The body is thus 20 bytes over the limit while being valid JSON, so only its
        // size can make it fail.
        QTest::newRow("over 1 MiB") << 200 << QByteArray("application/json")
                                    << QByteArray("{\"release_notes\":\"" + QByteArray(1024 * 1024, 'x') + "\"}")
                                    << false << QString();
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasAnswer);
        QFETCH(QString, notes);
        answer(body, status, type);
        const auto result = QCoro::waitFor(service().checkForUpdate());
        QCOMPARE(result.has_value(), hasAnswer);
        // The notes are compared only when there is an answer; rows without one leave that column
        // empty.
        if (result)
            QCOMPARE(UpdateService::readAnswer(*result).releaseNotes, notes);
    }

    // The limit holds for a silent server and for one that keeps sending.
    void theWholeResponseIsTimeLimited_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << int(LocalHttpServer::Mode::silent);
        QTest::newRow("trickling") << int(LocalHttpServer::Mode::trickle);
    }
    void theWholeResponseIsTimeLimited()
    {
        QFETCH(int, mode);
        _server->mode = LocalHttpServer::Mode(mode);
        const auto s = makeService(std::chrono::milliseconds(500));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QCoro::waitFor(s->checkForUpdate()).has_value());
        // The lower bound shows that the limit ended the check and not an early connection error.
        // It sits 50 ms below the 500 ms limit because timers may fire slightly early. The upper
        // bound fails if arriving bytes keep restarting the limit, as the trickling server would
        // then hold the check open.
        QVERIFY(timer.elapsed() >= 450);
        QVERIFY(timer.elapsed() < 5000);
    }

    void aManualCheckShowsTheDialog()
    {
        answer("{\"update_available\":true,\"latest_version\":\"1.1.0\",\"download_url\":\"https://nimbrel.com/d\","
               "\"release_notes\":\"\"}");
        QVERIFY(QCoro::waitFor(service().checkAndPrompt(&_place)));
        QCOMPARE(_prompter.dialogs.size(), 1);
        QCOMPARE(_prompter.dialogs[0].latestVersion, QStringLiteral("1.1.0"));
        QCOMPARE(_prompter.dialogs[0].releaseNotes, QString());
        QCOMPARE(_prompter.dialogVersions, QStringList{QStringLiteral("1.0.2")});
        // A manual check records its time too, taken from the injected clock and therefore exactly
        // equal to the field.
        QCOMPARE(service().lastCheckTime(), std::optional<QDateTime>(_now));
    }

    void onlyTheBooleanTrueIsAnUpdate_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("text") << QByteArray("\"true\"");
        QTest::newRow("number") << QByteArray("1");
        QTest::newRow("false") << QByteArray("false");
    }
    void onlyTheBooleanTrueIsAnUpdate()
    {
        QFETCH(QByteArray, value);
        // The value is pasted in as raw JSON, which is why the text row brings its own quotes. A
        // version is present in each case, so only the type or value of update_available can hold
        // back the dialog.
        answer("{\"update_available\":" + value + ",\"latest_version\":\"1.1.0\"}");
        QVERIFY(!QCoro::waitFor(service().checkAndPrompt(&_place)));
        QCOMPARE(_prompter.dialogs.size(), 0);
        // A check that finds no update still counts as done and has its time recorded.
        QVERIFY(service().lastCheckTime().has_value());
    }

    void theLaunchCheckShowsAPersistentMessage()
    {
        answer("{\"update_available\":true,\"download_url\":\"javascript:alert(1)\"}");
        QCoro::waitFor(service().checkOnStartup(&_place));
        QCOMPARE(_prompter.messages.size(), 1);
        // The answer has no latest_version, so the text ends right after the "v"; the message is
        // shown all the same.
        QCOMPARE(_prompter.messages[0].text, QStringLiteral("Update available: v"));
        QCOMPARE(_prompter.messages[0].actionLabel, QStringLiteral("Download"));
        QCOMPARE(_prompter.messages[0].duration, std::chrono::milliseconds(8000));
        QVERIFY(_prompter.messages[0].persist);
        QVERIFY(!_prompter.downloads[0].has_value()); // only http(s) is ever opened
    }

    void theLaunchCheckRunsAtMostOnceADay()
    {
        answer("{}");
        QCoro::waitFor(service().checkOnStartup(&_place));
        QCOMPARE(_server->requests.size(), 1);
        // 23 * 3600 + 3599 is 86399 seconds, one short of a day, so the launch check is skipped
        // and the request count stays at 1. One more second makes exactly 86400, which is enough
        // for the next request.
        _now = _now.addSecs(23 * 3600 + 3599);
        QCoro::waitFor(service().checkOnStartup(&_place));
        QCOMPARE(_server->requests.size(), 1);
        _now = _now.addSecs(1); // 24 hours after the first
        QCoro::waitFor(service().checkOnStartup(&_place));
        QCOMPARE(_server->requests.size(), 2);
        // A manual check is never skipped, and a launch check after it is.
        QVERIFY(!QCoro::waitFor(service().checkAndPrompt(&_place)));
        QCOMPARE(_server->requests.size(), 3);
        QCoro::waitFor(service().checkOnStartup(&_place));
        QCOMPARE(_server->requests.size(), 3);
    }

    void aPlaceGoneShowsNothingAndAHiddenOneTheLaunchMessage()
    {
        answer("{\"update_available\":true,\"latest_version\":\"2.0\"}");
        auto *place = new QObject;
        // A service of its own, so that it can be destroyed while its check is still waiting,
        // which the shared one is not meant for.
        auto gone = makeService();
        // The check must be under way before the place and the service are deleted. The coroutine
        // then has to finish with false without touching either of them.
        auto pending = gone->checkAndPrompt(place);
        delete place;
        gone.reset(); // the service itself is gone before the answer, too
        QVERIFY(!QCoro::waitFor(std::move(pending)));
        _prompter.shown = false;
        QVERIFY(!QCoro::waitFor(service().checkAndPrompt(&_place)));
        QVERIFY(_prompter.dialogs.isEmpty() && _prompter.messages.isEmpty());
        // The launch check's message goes to a window hidden in the tray too:
        // it waits there, and the prompter tells the user another way.
        QCoro::waitFor(makeService()->checkOnStartup(&_place));
        // The prompter still reports the place as hidden, yet the launch message arrives. That
        // check ran on a new service, so the earlier manual check could not make it skip for the
        // day.
        QCOMPARE(_prompter.messages.size(), 1);
    }

    // The network module is loaded when a check first runs: one that is
    // missing, not a library, or not ours makes the check fail like a
    // network that isn't there, and says why.
    void aNetworkModuleThatCannotBeHadIsNoAnswer_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/sonalyn-network.so")
                                 << QStringLiteral("could not be loaded");
        // The empty path is a marker: the test replaces it with a text file that it writes itself.
        QTest::newRow("not a library") << QString() << QStringLiteral("could not be loaded");
        // Qt's own core library loads without trouble but does not export the expected function,
        // so this row gets past loading and fails at the symbol lookup.
        QTest::newRow("another library") << QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                                QStringLiteral("/libQt6Core.so.6")
                                         << QStringLiteral("lacks sonalynHttpGetter");
    }
    void aNetworkModuleThatCannotBeHadIsNoAnswer()
    {
        QFETCH(QString, module);
        QFETCH(QString, why);
        // Declared outside the if so that the directory, and the file in it, last until both
        // checks have run.
        QTemporaryDir dir;
        if (module.isEmpty()) {
            module = dir.filePath(QStringLiteral("sonalyn-network.so"));
            QFile text(module);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a library\n") > 0);
        }
        // The server would report an update if asked, so an empty result and an empty request list
        // show that the check stopped before any request.
        answer(R"({"update_available": true, "latest_version": "9.0.0"})");
        UpdateService::Options options;
        options.baseUrl = _server->baseUrl();
        options.networkModule = module;
        UpdateService service(QStringLiteral("1.0.2"), _prompter, options);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(why));
        QCOMPARE(QCoro::waitFor(service.checkForUpdate()), std::nullopt);
        QVERIFY(_server->requests.isEmpty());
        // One ignoreMessage covers one warning and fails the test if that warning does not come.
        // Registering it again therefore requires the second check to fail with the same reason as
        // the first.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(why));
        QVERIFY(QCoro::waitFor(service.checkAndPrompt(&_place)) == false);
    }

    void safeDownloadAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << QStringLiteral("https://nimbrel.com/sonalyn.dmg") << true;
        // The scheme is matched without regard to case.
        QTest::newRow("http") << QStringLiteral("HTTP://nimbrel.com/x") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("custom scheme") << QStringLiteral("x-sonalyn://run") << false;
        QTest::newRow("relative") << QStringLiteral("/downloads/x") << false;
        // A permitted scheme is not enough; the address must name a host as well.
        QTest::newRow("no host") << QStringLiteral("https://") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void safeDownloadAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, safe);
        QCOMPARE(UpdateService::safeDownloadUrl(text).has_value(), safe);
    }
};

// The prompter is a fake that opens no windows, so a core application with its event loop is all
// these tests need.
QTEST_GUILESS_MAIN(TstUpdateService)
#include "tst_UpdateService.moc"
