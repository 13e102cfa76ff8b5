// sonalyn-box: shows what a Sonalyn store box file holds, for support.
// It reads the file as it is: no lock, no repair, nothing written.
#include "core/storage/BoxScan.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char *const Usage =
    "Usage:\n"
    "  sonalyn-box dump FILE   print the entries of a box file in key order, one JSON object per line:\n"
    "                          {\"key\": ..., \"type\": <type byte>, \"value\": ...}\n"
    "  sonalyn-box check FILE  print the number of good frames, live entries and superseded frames,\n"
    "                          and where a damaged tail starts; exit 0 when the file is clean,\n"
    "                          1 when its tail is damaged, 2 when a frame can't be decoded or the\n"
    "                          file can't be read\n"
    "\n"
    "Box files are settings.dolm and devicenames.dolm in the folder Sonalyn of the\n"
    "user's documents. The file is only read, also while Sonalyn runs.\n";

// Returns the exit code so that main can report and leave in one statement. The 2 stays apart from
// the 1 with which `check` reports a damaged tail.
int fail(const QString &message)
{
    std::fprintf(stderr, "sonalyn-box: %s\n", message.toLocal8Bit().constData());
    return 2;
}

// Keeps the two kinds of key apart in the output: the text key 5 prints as "5", the integer key 5
// as a bare 5.
QJsonValue keyJson(const BoxKey &key)
{
    return key.isText() ? QJsonValue(key.text()) : QJsonValue(qint64(key.integer()));
}

// JSON has no number for NaN or the infinities, and Qt would write them as null, which would look
// like a stored null. They become texts instead.
QJsonValue number(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return d;
}

// Picks the branch by the stored type at compile time and calls itself for the items of mixed
// lists and maps, so nesting is followed to any depth. A type added to BoxValue needs a branch
// here, or the lambda ends without returning a value.
QJsonValue valueJson(const BoxValue &value)
{
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QJsonValue(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return number(v);
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>) {
                return QJsonValue(v);
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                // Raw bytes needn't be valid text, so they are shown as Base64: the bytes 1, 2, 3
                // print as "AQID". The type byte on the line tells such a value from a text.
                return QString::fromLatin1(v.toBase64());
            } else if constexpr (std::is_same_v<T, QList<qint64>>) {
                QJsonArray a;
                for (qint64 i : v)
                    a.append(i);
                return a;
            } else if constexpr (std::is_same_v<T, QList<double>>) {
                QJsonArray a;
                for (double d : v)
                    a.append(number(d));
                return a;
            } else if constexpr (std::is_same_v<T, QList<bool>>) {
                QJsonArray a;
                for (bool b : v)
                    a.append(b);
                return a;
            } else if constexpr (std::is_same_v<T, QStringList>) {
                return QJsonArray::fromStringList(v);
            } else if constexpr (std::is_same_v<T, BoxMixedList>) {
                QJsonArray a;
                for (const BoxValue &item : v.items)
                    a.append(valueJson(item));
                return a;
            } else if constexpr (std::is_same_v<T, BoxMap>) {
                // Map keys need not be texts: each pair is an object of its own.
                QJsonArray a;
                // A map from the integer 1 to the text a prints as [{"key":1,"value":"a"}].
                for (const BoxMapEntry &e : v.entries)
                    a.append(QJsonObject{{QStringLiteral("key"), valueJson(e.key)},
                                         {QStringLiteral("value"), valueJson(e.value)}});
                return a;
            } else if constexpr (std::is_same_v<T, BoxReferences>) {
                QJsonArray keys;
                for (const BoxKey &k : v.keys)
                    keys.append(keyJson(k));
                // Only the box's name and the keys are shown; the entries they refer to are not
                // looked up.
                return QJsonObject{{QStringLiteral("box"), v.box}, {QStringLiteral("keys"), keys}};
            } else if constexpr (std::is_same_v<T, BoxDateTime>) {
                return QJsonObject{{QStringLiteral("ms"), number(v.msSinceEpoch)}, {QStringLiteral("utc"), v.utc}};
            } else if constexpr (std::is_same_v<T, BoxBigInt>) {
                // Stays a text, because many JSON readers turn numbers into doubles and would lose
                // digits beyond 2^53.
                return QString::fromLatin1(v.decimal);
            }
        },
        value.storage());
}

} // namespace

int main(int argc, char *argv[])
{
    // Help that was asked for goes to stdout with exit code 0; the same text after a wrong call
    // goes to stderr with 2.
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    // The count is tested first, so argv[1] is compared only when it is there. Past this point the
    // command is either dump or check, which is why the code after the check branch needs no test
    // for dump.
    if (argc != 3 || (qstrcmp(argv[1], "dump") != 0 && qstrcmp(argv[1], "check") != 0)) {
        std::fputs(Usage, stderr);
        return fail(QStringLiteral("expected: dump FILE or check FILE"));
    }
    const QString path = QFile::decodeName(argv[2]);
    if (QFileInfo(path).isDir())
        return fail(path + QStringLiteral(" is a folder, not a box file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("can't read ") + path + QStringLiteral(": ") + file.errorString());
    const QByteArray data = file.readAll();
    // An error here means that the scan gave no result at all, and ends with 2. A damaged tail is
    // no error: the scan succeeds and badFrame holds the offset where the damage starts.
    const auto scan = BoxScan::scan(data);
    if (!scan)
        return fail(path + QStringLiteral(": ") + scan.error());
    const BoxScan &box = scan.value();

    if (qstrcmp(argv[1], "check") == 0) {
        std::printf("good frames: %d\nlive entries: %lld\nsuperseded frames: %d\n", box.goodFrames,
                    static_cast<long long>(box.entries.size()), box.superseded);
        // The counts above are printed in either case; they describe what was read before the
        // damage.
        if (box.badFrame) {
            std::printf("damaged tail from byte: %lld (Sonalyn cuts the file there at its next start)\n",
                        static_cast<long long>(*box.badFrame));
            return 1;
        }
        return 0;
    }

    // QJsonObject sorts its members by name, so each line reads key, type, value.
    for (const auto &[key, entry] : box.entries) {
        const BoxValue &value = entry.value;
        const QJsonObject line{{QStringLiteral("key"), keyJson(key)},
                               {QStringLiteral("type"), int(value.type())},
                               {QStringLiteral("value"), valueJson(value)}};
        // Compact output has no line breaks of its own, and those within texts are escaped, so one
        // entry stays on one line.
        std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
    }
    // The note goes to stderr, which keeps stdout pure JSON lines for a pipe. Unlike check, dump
    // still ends with 0 here, so a script that must know of damage should run check.
    if (box.badFrame)
        std::fprintf(stderr, "sonalyn-box: damaged tail from byte %lld, not shown\n",
                     static_cast<long long>(*box.badFrame));
    return 0;
}
