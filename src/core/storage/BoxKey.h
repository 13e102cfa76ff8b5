#pragma once

#include <QString>

#include <compare>

// A box key: an unsigned 32-bit integer or a text. Every integer key sorts
// before every text key; texts compare by UTF-16 code units.
class BoxKey final
{
public:
    BoxKey() = default;
    BoxKey(quint32 integer)
        : _isText(false)
        , _integer(integer)
    {}
    BoxKey(QString text)
        : _isText(true)
        , _text(std::move(text))
    {}
    BoxKey(const char *) = delete; // keys are QStrings; no implicit ASCII cast
    // Only unsigned 32-bit integers are keys: nothing may wrap into one.
    BoxKey(int) = delete;
    BoxKey(qint64) = delete;
    BoxKey(quint64) = delete;

    bool isText() const { return _isText; }
    quint32 integer() const { return _integer; }
    const QString &text() const { return _text; }

    // The text form used when a key names a map entry ("7" for an integer key).
    QString toString() const { return _isText ? _text : QString::number(_integer); }

    friend bool operator==(const BoxKey &a, const BoxKey &b)
    {
        return a._isText == b._isText && (a._isText ? a._text == b._text : a._integer == b._integer);
    }
    friend bool operator<(const BoxKey &a, const BoxKey &b)
    {
        if (a._isText != b._isText)
            return !a._isText;
        // QString's operator< compares UTF-16 code units, independent of locale.
        return a._isText ? a._text < b._text : a._integer < b._integer;
    }

private:
    bool _isText = true;
    quint32 _integer = 0;
    QString _text;
};
