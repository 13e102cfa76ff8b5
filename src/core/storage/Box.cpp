#include "core/storage/Box.h"

#include "core/storage/BoxCodec.h"
#include "core/storage/BoxScan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr qsizetype CopyBufferSize = 64000;
constexpr int MaxOperationsPerTurn = 64;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Error fileError(const QString &what, const QString &path, int error)
{
    return Error{what + QStringLiteral(" ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                 systemError(error)};
}

QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

bool exists(const QString &path)
{
    struct stat st;
    return ::stat(encodedPath(path).constData(), &st) == 0;
}

// Writes all of `data`, at `offset` or (when it is negative) at the file
// position; false (with errno set) on any failure or short write.
bool writeAll(int fd, const char *data, qsizetype size, qint64 offset = -1)
{
    while (size > 0) {
        const ssize_t n =
            offset >= 0 ? ::pwrite(fd, data, size_t(size), off_t(offset)) : ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// Reads up to `size` bytes at `offset`; the count read, or -1 on error.
qsizetype readAt(int fd, char *data, qsizetype size, qint64 offset)
{
    qsizetype total = 0;
    while (total < size) {
        const ssize_t n = ::pread(fd, data + total, size_t(size - total), off_t(offset + total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void syncDirectory(const QString &dir)
{
    const int fd = ::open(encodedPath(dir).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

Box::FaultInjector &faultInjector()
{
    static Box::FaultInjector injector;
    return injector;
}

// True (with errno set) when a fault is injected into `operation`.
bool injected(Box::FileOperation operation)
{
    const auto &injector = faultInjector();
    const int error = injector ? injector(operation) : 0;
    if (error != 0)
        errno = error;
    return error != 0;
}

void printLine(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void Box::setFaultInjector(FaultInjector injector)
{
    faultInjector() = std::move(injector);
}

Box::Box(QString homeDir, QString name, int lockFd, int fd)
    : _home(std::move(homeDir))
    , _name(std::move(name))
    , _lockFd(lockFd)
    , _fd(fd)
{}

Box::~Box()
{
    // Owners drain at exit; this only finishes what is left, within bounds.
    drain(std::chrono::seconds(5));
    if (_fd >= 0)
        ::close(_fd);
    if (_lockFd >= 0)
        ::close(_lockFd); // releases the lock
}

QString Box::filePath() const
{
    return _home + QLatin1Char('/') + _name + QStringLiteral(".dolm");
}

Result<std::unique_ptr<Box>> Box::open(const QString &homeDir, const QString &boxName)
{
    try {
        return _open(homeDir, boxName);
    } catch (const std::bad_alloc &) {
        return Error{QStringLiteral("Not enough memory to load the store box \"") + boxName + QStringLiteral("\"")};
    }
}

Result<std::unique_ptr<Box>> Box::_open(const QString &homeDir, const QString &boxName)
{
    if (homeDir.isEmpty())
        return Error{QStringLiteral("No home directory is set for the store")};
    const QString name = boxName.toLower();
    const QString base = homeDir + QLatin1Char('/') + name;
    const QString boxPath = base + QStringLiteral(".dolm");
    const QString compactPath = base + QStringLiteral(".dolmc");
    const QString lockPath = base + QStringLiteral(".lock");

    if (!QDir().mkpath(homeDir) || !QFileInfo(homeDir).isDir())
        return Error{QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(homeDir)};

    // The lock comes first: a second copy that is refused must not have
    // touched the running copy's files (its compaction file above all).
    const int lockFd = ::open(encodedPath(lockPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return fileError(QStringLiteral("Could not open the lock file"), lockPath, errno);
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lockFd);
        if (error == EWOULDBLOCK)
            return Error{QStringLiteral("Another running copy of Sonalyn is using the store (") +
                         QDir::toNativeSeparators(lockPath) + QStringLiteral(" is locked)")};
        return fileError(QStringLiteral("Could not lock"), lockPath, error);
    }
    if (::ftruncate(lockFd, 0) != 0) {
        // The lock file only has to exist; its length does not matter.
    }
    auto failWith = [lockFd](Error error) -> Result<std::unique_ptr<Box>> {
        ::close(lockFd);
        return error;
    };

    if (exists(boxPath)) {
        if (exists(compactPath))
            ::unlink(encodedPath(compactPath).constData()); // an unfinished compaction
    } else if (exists(compactPath)) {
        printLine("Restoring compacted file.");
        if (::rename(encodedPath(compactPath).constData(), encodedPath(boxPath).constData()) != 0)
            return failWith(fileError(QStringLiteral("Could not restore"), boxPath, errno));
    }

    const int fd = ::open(encodedPath(boxPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return failWith(fileError(QStringLiteral("Could not open"), boxPath, errno));
    std::unique_ptr<Box> box(new Box(homeDir, name, lockFd, fd));

    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fileError(QStringLiteral("Could not read"), boxPath, errno);
    if (!S_ISREG(st.st_mode))
        return Error{QDir::toNativeSeparators(boxPath) + QStringLiteral(" is not a regular file")};
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    const qsizetype size = readAt(fd, data.data(), data.size(), 0);
    if (size < 0)
        return fileError(QStringLiteral("Could not read"), boxPath, errno);
    data.truncate(size);

    auto scan = BoxScan::scan(std::move(data));
    if (!scan)
        return Error{QDir::toNativeSeparators(boxPath) + QStringLiteral(": ") + scan.error()};
    box->_entries = std::move(scan.value().entries);
    box->_superseded = scan.value().superseded;
    const qint64 pos = scan.value().intactLength;
    if (scan.value().badFrame) {
        printLine("Recovering corrupted box.");
        if (::ftruncate(fd, off_t(pos)) != 0)
            return fileError(QStringLiteral("Could not repair"), boxPath, errno);
    }
    box->_writeOffset = pos;
    return box;
}

BoxValue Box::value(const BoxKey &key, const BoxValue &defaultValue) const
{
    const Entry *entry = _entries.find(key);
    return entry ? _entries.valueOf(*entry) : defaultValue;
}

QCoro::Task<Result<>> Box::put(BoxKey key, BoxValue value)
{
    const std::shared_ptr<Completion> completion = _enqueueChange(std::move(key), std::move(value));
    Awaiter awaiter{completion.get()};
    const Result<int> result = co_await awaiter;
    if (!result)
        co_return result.toError();
    co_return {};
}

QCoro::Task<Result<>> Box::remove(BoxKey key)
{
    const std::shared_ptr<Completion> completion = _enqueueChange(std::move(key), std::nullopt);
    Awaiter awaiter{completion.get()};
    const Result<int> result = co_await awaiter;
    if (!result)
        co_return result.toError();
    co_return {};
}

QCoro::Task<Result<int>> Box::clear()
{
    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Clear;
    op->id = _nextOpId++;
    op->completion = std::make_shared<Completion>();
    const std::shared_ptr<Completion> completion = op->completion;
    _queue.push_back(std::move(op));
    ++_pendingClears;
    _schedule();
    Awaiter awaiter{completion.get()};
    co_return co_await awaiter;
}

QCoro::Task<> Box::clearsDone()
{
    if (_pendingClears == 0)
        co_return;
    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Barrier;
    op->id = _nextOpId++;
    op->completion = std::make_shared<Completion>();
    const std::shared_ptr<Completion> completion = op->completion;
    _queue.push_back(std::move(op));
    _schedule();
    Awaiter awaiter{completion.get()};
    (void)co_await awaiter; // a barrier carries no result of its own
}

std::shared_ptr<Box::Completion> Box::_enqueueChange(BoxKey key, std::optional<BoxValue> value)
{
    auto completion = std::make_shared<Completion>();
    Entry *entry = _entries.find(key);
    if (!value && !entry) {
        completion->done = true; // nothing to delete, nothing to write
        return completion;
    }
    auto frame = value ? BoxCodec::encodePut(key, *value) : BoxCodec::encodeDelete(key);
    if (!frame) {
        completion->done = true;
        completion->result = frame.toError();
        return completion;
    }

    auto op = std::make_unique<Op>();
    op->kind = Op::Kind::Append;
    op->id = _nextOpId++;
    op->key = key;
    op->isDelete = !value;
    op->frame = std::move(frame).value();
    op->completion = completion;
    if (entry) {
        op->hadPrevious = true;
        op->previous = *entry;
        ++_superseded;
    }
    // Memory changes now; readers see the change before it is written.
    if (value) {
        Entry next{std::move(*value), quint32(op->frame.size()), -1, op->id};
        if (entry)
            *entry = std::move(next);
        else
            _entries.insert(key, std::move(next));
    } else {
        _entries.remove(key);
    }
    _queue.push_back(std::move(op));
    _schedule();
    return completion;
}

void Box::_schedule()
{
    if (_scheduled || _running || _queue.empty())
        return;
    _scheduled = true;
    QMetaObject::invokeMethod(this, &Box::_runNext, Qt::QueuedConnection);
}

void Box::_runNext()
{
    _scheduled = false;
    // Operations queued meanwhile (an awaiting caller often issues the next
    // change as soon as one completes) run in the same turn: waking the event
    // loop again costs more than the write. A bounded number, so that a caller
    // writing without end can't keep the loop from its other work.
    _running = true;
    for (int ran = 0; ran < MaxOperationsPerTurn && !_queue.empty(); ++ran)
        _runOne();
    _running = false;
    _schedule();
}

bool Box::drain(std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!_queue.empty() && std::chrono::milliseconds(timer.elapsed()) < timeout)
        _runOne();
    return _queue.empty();
}

void Box::_runOne()
{
    std::unique_ptr<Op> op = std::move(_queue.front());
    _queue.pop_front();
    switch (op->kind) {
    case Op::Kind::Append:
        _runAppend(*op);
        break;
    case Op::Kind::Clear:
        _runClear(*op);
        break;
    case Op::Kind::Compact:
        _runCompact(*op);
        break;
    case Op::Kind::Barrier:
        _complete(op->completion, 0);
        break;
    }
}

Box::Op *Box::_laterChangeOf(const BoxKey &key)
{
    for (auto &op : _queue)
        if (op->kind == Op::Kind::Append && op->key == key)
            return op.get();
    return nullptr;
}

void Box::_complete(const std::shared_ptr<Completion> &completion, Result<int> result)
{
    completion->result = std::move(result);
    completion->done = true;
    if (auto waiter = std::exchange(completion->waiter, {}))
        waiter.resume();
}

void Box::_rollBack(Op &op)
{
    if (Op *later = _laterChangeOf(op.key)) {
        // The later change stays in memory; what this one replaced is what a
        // failure of the later one must bring back.
        later->hadPrevious = op.hadPrevious;
        later->previous = op.previous;
    } else if (op.hadPrevious) {
        _entries.insert(op.key, op.previous);
    } else {
        _entries.remove(op.key);
    }
    if ((op.hadPrevious || op.isDelete) && _superseded > 0)
        --_superseded;
}

void Box::_runAppend(Op &op)
{
    _repair();
    if (_broken) {
        _rollBack(op);
        _complete(op.completion, Error{QStringLiteral("The store file ") + QDir::toNativeSeparators(filePath()) +
                                       QStringLiteral(" is damaged after an earlier failed write")});
        return;
    }
    if (injected(FileOperation::append) || !writeAll(_fd, op.frame.constData(), op.frame.size(), _writeOffset)) {
        const int error = errno;
        // A partial frame left behind would make the next open drop every
        // later change along with it; until it is cut, nothing is appended.
        if (injected(FileOperation::cutBack) || ::ftruncate(_fd, off_t(_writeOffset)) != 0)
            _broken = true;
        _rollBack(op);
        _complete(op.completion, fileError(QStringLiteral("Could not write to"), filePath(), error));
        return;
    }

    const qint64 offset = _writeOffset;
    _writeOffset += op.frame.size();
    Entry *entry = _entries.find(op.key);
    if (entry && entry->pendingOp == op.id) {
        entry->offset = offset;
        entry->pendingOp = 0;
    } else if (Op *later = _laterChangeOf(op.key); later && later->hadPrevious && later->previous.pendingOp == op.id) {
        later->previous.offset = offset;
        later->previous.pendingOp = 0;
    }

    const bool compact = _superseded > 60 && double(_superseded) / double(_entries.size()) > 0.15;
    if (compact && !_compactionPending) {
        _compactionPending = true;
        auto compaction = std::make_unique<Op>();
        compaction->kind = Op::Kind::Compact;
        compaction->id = _nextOpId++;
        compaction->dependents.push_back(op.completion);
        _queue.push_back(std::move(compaction));
        _schedule();
        return; // this change completes when the compaction has run
    }
    if (compact)
        _superseded = 0;
    _complete(op.completion, 0);
}

void Box::_repair()
{
    if (!_broken)
        return;
    if (_needsReopen) {
        // The file on disk is complete (the rename was done); take it up again.
        const int fd =
            injected(FileOperation::reopen) ? -1 : ::open(encodedPath(filePath()).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st;
        if (::fstat(fd, &st) != 0 || qint64(st.st_size) < _writeOffset) {
            ::close(fd);
            return;
        }
        ::close(_fd);
        _fd = fd;
        _needsReopen = false;
    }
    // Cut back what a failed append may have left.
    if (injected(FileOperation::cutBack) || ::ftruncate(_fd, off_t(_writeOffset)) != 0)
        return;
    _broken = false;
}

void Box::_runClear(Op &op)
{
    --_pendingClears;
    _repair();
    if (_broken || injected(FileOperation::clear) || ::ftruncate(_fd, 0) != 0) {
        const int error = _broken ? EIO : errno;
        _complete(op.completion, fileError(QStringLiteral("Could not clear"), filePath(), error));
        return;
    }
    _writeOffset = 0;
    // Changes issued after the clear stay: they are written after it.
    const int removed = _entries.removeIf([&op](const Entry &entry) { return entry.pendingOp <= op.id; });
    for (auto &later : _queue)
        later->hadPrevious = false;
    _superseded = 0;
    _complete(op.completion, removed);
}

void Box::_runCompact(Op &op)
{
    // Frames to keep: every written live entry, and every written entry that
    // a pending change may still have to restore.
    std::vector<std::pair<qint64, Entry *>> frames;
    frames.reserve(size_t(_entries.size()));
    _entries.forEach([&frames](const BoxKey &, Entry &entry) {
        if (entry.pendingOp == 0 && entry.offset >= 0)
            frames.emplace_back(entry.offset, &entry);
    });
    for (auto &later : _queue)
        if (later->kind == Op::Kind::Append && later->hadPrevious && later->previous.pendingOp == 0 &&
            later->previous.offset >= 0)
            frames.emplace_back(later->previous.offset, &later->previous);
    std::sort(frames.begin(), frames.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    _repair();
    bool renamed = false;
    Result<qint64> written = _broken ? Result<qint64>(Error{QStringLiteral("The store file is damaged")})
                                     : _writeCompactionFile(frames, renamed);
    if (!written && !renamed) {
        // The pending flag stays set: no further compaction in this run.
        for (auto &dependent : op.dependents)
            _complete(dependent, written.toError());
        return;
    }
    // The compacted file is in place (even if its handle could not be taken
    // up again yet): the copied entries have their new offsets.
    qint64 offset = 0;
    for (auto &[oldOffset, entry] : frames) {
        entry->offset = offset;
        offset += entry->frameLength;
    }
    _writeOffset = offset;
    _compactionPending = false;
    _superseded = 0;
    for (auto &dependent : op.dependents)
        _complete(dependent, written ? Result<int>(0) : Result<int>(written.toError()));
}

Result<qint64> Box::_writeCompactionFile(const std::vector<std::pair<qint64, Entry *>> &frames, bool &renamed)
{
    const QString compactPath = _home + QLatin1Char('/') + _name + QStringLiteral(".dolmc");
    const QByteArray compactName = encodedPath(compactPath);
    const int out = injected(FileOperation::openCompaction)
                        ? -1
                        : ::open(compactName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return fileError(QStringLiteral("Could not create"), compactPath, errno);
    auto fail = [&](Error error) -> Result<qint64> {
        ::close(out);
        ::unlink(compactName.constData());
        return error;
    };

    // Frames come in file order, so one read buffer serves many of them.
    QByteArray input(CopyBufferSize, Qt::Uninitialized);
    qint64 inputStart = 0;
    qsizetype inputLength = 0;
    QByteArray buffer(CopyBufferSize, Qt::Uninitialized);
    qsizetype filled = 0;
    qint64 total = 0;
    for (const auto &[offset, entry] : frames) {
        qint64 pos = offset;
        qint64 left = entry->frameLength;
        while (left > 0) {
            if (pos < inputStart || pos >= inputStart + inputLength) {
                inputStart = pos;
                inputLength = readAt(_fd, input.data(), CopyBufferSize, pos);
                if (inputLength < 0)
                    return fail(fileError(QStringLiteral("Could not read"), filePath(), errno));
                if (inputLength == 0)
                    return fail(Error{QDir::toNativeSeparators(filePath()) +
                                      QStringLiteral(" ends before a frame it should hold")});
            }
            const qsizetype available = qsizetype(inputStart + inputLength - pos);
            const qsizetype chunk = qsizetype(std::min<qint64>({left, available, CopyBufferSize - filled}));
            std::memcpy(buffer.data() + filled, input.constData() + (pos - inputStart), size_t(chunk));
            filled += chunk;
            pos += chunk;
            left -= chunk;
            if (filled == CopyBufferSize) {
                if (injected(FileOperation::writeCompaction) || !writeAll(out, buffer.constData(), filled))
                    return fail(fileError(QStringLiteral("Could not write to"), compactPath, errno));
                filled = 0;
            }
        }
        total += entry->frameLength;
    }
    if (filled > 0 && (injected(FileOperation::writeCompaction) || !writeAll(out, buffer.constData(), filled)))
        return fail(fileError(QStringLiteral("Could not write to"), compactPath, errno));
        // On disk before it replaces the box file, so a power cut can't leave a
        // short box behind. (macOS's fsync stops at the drive's cache.)
#ifdef F_FULLFSYNC
    if (injected(FileOperation::syncCompaction) || (::fcntl(out, F_FULLFSYNC) != 0 && ::fsync(out) != 0))
#else
    if (injected(FileOperation::syncCompaction) || ::fsync(out) != 0)
#endif
        return fail(fileError(QStringLiteral("Could not write to"), compactPath, errno));
    if (::close(out) != 0) {
        ::unlink(compactName.constData());
        return fileError(QStringLiteral("Could not write to"), compactPath, errno);
    }
    if (injected(FileOperation::rename) ||
        ::rename(compactName.constData(), encodedPath(filePath()).constData()) != 0) {
        const int error = errno;
        ::unlink(compactName.constData());
        return fileError(QStringLiteral("Could not replace"), filePath(), error);
    }
    renamed = true;
    syncDirectory(_home);

    const int fd =
        injected(FileOperation::reopen) ? -1 : ::open(encodedPath(filePath()).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // The old handle now points at a file no one will read.
        _broken = true;
        _needsReopen = true;
        return fileError(QStringLiteral("Could not reopen"), filePath(), errno);
    }
    ::close(_fd);
    _fd = fd;
    return total;
}
