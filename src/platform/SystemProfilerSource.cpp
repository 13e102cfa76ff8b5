/*
 * Lists macOS audio devices by running system_profiler as a child process and reading its JSON
 * report. listDevices() suspends while the child runs, then turns each way it can end into an
 * outcome and a list; walkReport() does the parsing. When no device comes out of it, the caller
 * gets placeholder devices instead. Running children are kept in _children so that stop() and the
 * destructor can kill them, and a suspended listing checks on resuming whether its object still
 * exists.
 */
#include "platform/SystemProfilerSource.h"

#include "core/logging/LogService.h"
#include "platform/ChildProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace {

const QString Source = QLatin1StringView(DeviceSource::LogSource);
const QString ProgramName = QLatin1StringView(SystemProfilerSource::Program);

// The ordinary text form of a JSON value; absent for a missing key or null.
std::optional<QString> textForm(const QJsonValue &value)
{
    // Brings numbers and strings to one form, so that walkReport() can treat 2 and "2" alike.
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers print as plain integers: 2.0 gives "2" and 0.0 gives "0", the text
        // walkReport() compares with. The finite and range checks come before the cast to qint64,
        // which is undefined for values that don't fit. Other numbers take the shortest form that
        // reads back the same.
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

// The id is made from direction and name alone, so an item that both plays and records becomes two
// devices, told apart by their type.
AudioDevice reportDevice(AudioDeviceType type, const QString &name)
{
    return AudioDevice(AudioDevice::idFor(type, name), name, std::nullopt, type, false,
                       QStringLiteral("system_profiler"));
}

} // namespace

SystemProfilerSource::SystemProfilerSource(LogService &log, qint64 maxReportSize, QObject *parent)
    : DeviceSource(parent)
    , _log(log)
    , _maxReportSize(maxReportSize)
{}

SystemProfilerSource::~SystemProfilerSource()
{
    // A listing that is still suspended isn't waited for: its child is killed, and when it resumes
    // its QPointer is null.
    stop();
}

DeviceSource::Facts SystemProfilerSource::facts() const
{
    return {tr("Reads the audio devices from the report of %1 (%2)")
                .arg(QStringLiteral("system_profiler"), QStringLiteral("SPAudioDataType")),
            tr("A device is recognised by its direction and the name the system gives it"),
            tr("Only reads that report: nothing here changes a setting of the system's devices")};
}

void SystemProfilerSource::stop()
{
    // Children stay in the set here; each listDevices() call removes its own when it resumes.
    for (QProcess *child : std::as_const(_children))
        child->kill();
}

QCoro::Task<QList<AudioDevice>> SystemProfilerSource::listDevices(std::chrono::milliseconds limit)
{
    _log.info(Source, QStringLiteral("Enumerating macOS audio devices via system_profiler"));

    // Looked up on PATH and started without a shell.
    auto process = std::make_unique<QProcess>();
    process->setProgram(ProgramName);
    process->setArguments({QStringLiteral("SPAudioDataType"), QStringLiteral("-json")});
    // Error output is discarded, so it can't mix with the JSON or pile up unread.
    process->setStandardErrorFile(QProcess::nullDevice());
    bool tooLarge = false;
    QProcess *child = process.get();
    // Copied so that the handler works without touching `this`, which may be gone while the child
    // still runs.
    const qint64 maxSize = _maxReportSize;
    connect(child, &QProcess::readyReadStandardOutput, child, [child, maxSize, &tooLarge] {
        // Nothing is read before the child ends, so the bytes available are all it has written so
        // far. With a limit of 1000, 1000 bytes pass and 1001 kill the child. The flag keeps later
        // output from killing it again.
        if (child->bytesAvailable() > maxSize && !tooLarge) {
            tooLarge = true;
            child->kill();
        }
    });
    // Taken before the suspension, since the object may be destroyed during it. After the
    // co_await, members may be used only once `self` has been checked.
    QPointer<SystemProfilerSource> self(this);
    _children.insert(child);
    process->start(QIODevice::ReadOnly);
    const bool ended = co_await ChildProcess::waitUntilEnded(*process, limit);
    if (self)
        _children.remove(child);
    // A child that outlived the limit is handed over and `process` is null from here on, which is
    // why the tests below look at `ended` before anything that reads `process`.
    if (!ended) {
        ChildProcess::abandon(std::move(process)); // not waited for; reaped when it has gone
    } else {
        child->disconnect(); // `tooLarge` lives in this frame only
    }
    if (!self)
        co_return AudioDevice::placeholders(); // shutting down; nobody reads the result

    ReportWalk walk;
    // `tooLarge` is tested ahead of the exit status: the child was killed for it and would
    // otherwise be reported as crashed.
    if (!ended || tooLarge) {
        walk.outcome = ReportWalk::Outcome::failed;
        walk.failure = !ended ? QStringLiteral("system_profiler did not finish within %1 ms").arg(limit.count())
                              : QStringLiteral("system_profiler wrote more than %1 bytes").arg(_maxReportSize);
    } else if (process->error() == QProcess::FailedToStart) {
        walk.outcome = ReportWalk::Outcome::failed;
        walk.failure = QStringLiteral("system_profiler could not be started: ") + process->errorString();
    } else if (process->exitStatus() == QProcess::CrashExit) {
        walk.outcome = ReportWalk::Outcome::failed;
        walk.failure = QStringLiteral("system_profiler crashed");
    } else if (process->exitCode() != 0) {
        // This case returns directly and logs its own message, without passing through the
        // `failed` outcome below.
        _log.error(Source, QStringLiteral("system_profiler failed with exit code %1").arg(process->exitCode()));
        co_return AudioDevice::placeholders();
    } else {
        walk = walkReport(process->readAllStandardOutput());
    }

    // Empty output and missing audio data return at once with their own warning. The other two
    // outcomes go on to the check of the device list.
    switch (walk.outcome) {
    case ReportWalk::Outcome::emptyOutput:
        _log.warn(Source, QStringLiteral("system_profiler returned empty output"));
        co_return AudioDevice::placeholders();
    case ReportWalk::Outcome::noAudioData:
        _log.warn(Source, QStringLiteral("No SPAudioDataType in system_profiler output"));
        co_return AudioDevice::placeholders();
    case ReportWalk::Outcome::walked:
        _log.info(Source,
                  QStringLiteral("Found %1 macOS audio device(s) via system_profiler").arg(walk.devices.size()));
        break;
    case ReportWalk::Outcome::failed:
        _log.error(Source, QStringLiteral("macOS enumeration failed"), walk.failure);
        break;
    }
    // After a failure the list may still hold devices read before the faulty entry: with two good
    // items and a third that is no object, the two are returned and the error is logged.
    if (!walk.devices.isEmpty())
        co_return walk.devices;
    _log.warn(Source, QStringLiteral("No macOS devices found, using stubs"));
    co_return AudioDevice::placeholders();
}

// Tells a report without audio data from one of the wrong shape: a missing, null or empty list is
// `noAudioData`, while a value of the wrong type is `failed`.
SystemProfilerSource::ReportWalk SystemProfilerSource::walkReport(const QByteArray &report)
{
    ReportWalk walk;
    // Returns a copy of `walk` as it stands, with any devices already collected.
    auto fail = [&walk](const QString &why) {
        walk.outcome = ReportWalk::Outcome::failed;
        walk.failure = why;
        return walk;
    };

    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has a meaning only after
    // this line.
    const QString text = QString(decoder(report)).trimmed();
    if (decoder.hasError())
        return fail(QStringLiteral("system_profiler output is not valid UTF-8"));
    if (text.isEmpty()) {
        walk.outcome = ReportWalk::Outcome::emptyOutput;
        return walk;
    }

    QJsonParseError error;
    // The offset in a parse error counts from the trimmed text: with three leading spaces in the
    // report, offset 0 is its fourth byte.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("system_profiler output is not JSON: %1 at offset %2")
                        .arg(error.errorString())
                        .arg(error.offset));
    if (!document.isObject())
        return fail(QStringLiteral("system_profiler output is not a JSON object"));

    const QJsonValue audio = document.object().value(QLatin1String("SPAudioDataType"));
    if (audio.isNull() || audio.isUndefined()) {
        walk.outcome = ReportWalk::Outcome::noAudioData;
        return walk;
    }
    if (!audio.isArray())
        return fail(QStringLiteral("SPAudioDataType is not a list"));
    const QJsonArray entries = audio.toArray();
    if (entries.isEmpty()) {
        walk.outcome = ReportWalk::Outcome::noAudioData;
        return walk;
    }

    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            return fail(QStringLiteral("an SPAudioDataType entry is not an object"));
        const QJsonValue items = entry.toObject().value(QLatin1String("_items"));
        // An entry without items is passed over and the remaining ones are still read.
        if (items.isNull() || items.isUndefined())
            continue;
        if (!items.isArray())
            return fail(QStringLiteral("_items is not a list"));
        for (const QJsonValue &itemValue : items.toArray()) {
            if (!itemValue.isObject())
                return fail(QStringLiteral("an _items entry is not an object"));
            const QJsonObject item = itemValue.toObject();
            // Only a missing or null name is replaced; an empty string stays as it is.
            const QString name =
                textForm(item.value(QLatin1String("_name"))).value_or(QStringLiteral("Unknown Device"));
            // A key that is present and not "0" means the device has that direction. Output 2 and
            // input 1 give two devices, the output first. Output "0" with no input key gives none,
            // and no guess either, because the report has spoken.
            const auto output = textForm(item.value(QLatin1String("coreaudio_device_output")));
            const auto input = textForm(item.value(QLatin1String("coreaudio_device_input")));
            if (output && *output != QLatin1String("0"))
                walk.devices.append(reportDevice(AudioDeviceType::output, name));
            if (input && *input != QLatin1String("0"))
                walk.devices.append(reportDevice(AudioDeviceType::input, name));
            if (output || input)
                continue;
            // With neither key present the name decides. The words match anywhere in it and in any
            // case, so "USB Microphone" becomes an input; a name without them becomes an output.
            const QString lower = name.toLower();
            const bool looksLikeInput = lower.contains(QLatin1String("microphone")) ||
                                        lower.contains(QLatin1String("input")) || lower.contains(QLatin1String("mic"));
            walk.devices.append(reportDevice(looksLikeInput ? AudioDeviceType::input : AudioDeviceType::output, name));
        }
    }
    // Set even when no device was found; listDevices() then logs a count of 0 and uses the
    // placeholders.
    walk.outcome = ReportWalk::Outcome::walked;
    return walk;
}
