#pragma once

#include "core/storage/BoxCodec.h"
#include "platform/UserDirs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// A fresh HOME for the test process, so the per-user folders lie in it.
class TestHome
{
public:
    TestHome()
    {
        qputenv("HOME", _dir.path().toLocal8Bit());
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
            qunsetenv(name);
    }
    QString path() const { return _dir.path(); }
    // Where the program keeps its files under this HOME, by the functions it uses itself.
    QString storeDir() const { return UserDirs::documentsDir() + QStringLiteral("/Sonalyn"); }
    QString logsDir() const { return UserDirs::appSupportDir() + QStringLiteral("/logs"); }

private:
    QTemporaryDir _dir;
};

// A frame built by hand: length, the given key and value bytes, checksum.
inline QByteArray handFrame(const QByteArray &keyAndValue)
{
    QByteArray frame(4, '\0');
    frame += keyAndValue;
    qToLittleEndian(quint32(frame.size() + 4), frame.data());
    char crc[4];
    qToLittleEndian(BoxCodec::crc32(frame.constData(), frame.size()), crc);
    return frame + QByteArray(crc, 4);
}

// Little-endian pieces of hand-built frames.
inline QByteArray f64(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}

inline QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// A value as its type byte and payload.
inline QByteArray typed(int type, const QByteArray &payload = {})
{
    return QByteArray(1, char(type)) + payload;
}

// The bytes of a one-byte-length text key.
inline QByteArray textKey(const QByteArray &utf8)
{
    return QByteArray(1, '\x01') + char(utf8.size()) + utf8;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The settings box as the program writes it, one frame per setting in
// order; autoUpdate off comes first unless given, so that no run of the
// program reaches the maker's update server. `extra` bytes follow.
inline QByteArray settingsBox(const QList<std::pair<QString, BoxValue>> &settings = {}, const QByteArray &extra = {})
{
    QByteArray bytes;
    bool autoUpdateGiven = false;
    for (const auto &[key, value] : settings)
        autoUpdateGiven = autoUpdateGiven || key == QLatin1String("autoUpdate");
    if (!autoUpdateGiven)
        bytes += BoxCodec::encodePut(QStringLiteral("autoUpdate"), false).value();
    for (const auto &[key, value] : settings)
        bytes += BoxCodec::encodePut(key, value).value();
    return bytes + extra;
}

// Writes that box into the store of `home` before the program opens it.
inline bool seedSettings(const TestHome &home, const QList<std::pair<QString, BoxValue>> &settings = {},
                         const QByteArray &extra = {})
{
    return writeFile(home.storeDir() + QStringLiteral("/settings.dolm"), settingsBox(settings, extra));
}

// Lowers this process's file-size limit while it lives, so writes past it
// fail (with SIGXFSZ ignored, as the program does, they fail with EFBIG).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        rlimit limit = _saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &_saved); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit _saved;
};

// Collects what this process writes to `stream` (stdout, stderr) while it lives.
class OutputCapture
{
public:
    explicit OutputCapture(FILE *stream)
        : _stream(stream)
        , _fd(::fileno(stream))
    {
        std::fflush(_stream);
        _saved = ::dup(_fd);
        _file.open();
        ::dup2(_file.handle(), _fd);
    }
    ~OutputCapture() { restore(); }
    QByteArray text()
    {
        restore();
        return readAll(_file.fileName());
    }

private:
    void restore()
    {
        if (_saved < 0)
            return;
        std::fflush(_stream);
        ::dup2(_saved, _fd);
        ::close(_saved);
        _saved = -1;
    }
    FILE *_stream;
    int _fd;
    QTemporaryFile _file;
    int _saved = -1;
};
