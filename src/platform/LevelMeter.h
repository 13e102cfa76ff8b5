#pragma once

#include <QObject>
#include <QString>

// The live peak level of one input, for as long as this object lives: the
// capture stream it reads exists exactly that long.
class LevelMeter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~LevelMeter() override = default;

    // The newest peak, 0 (silence) to 1 (full scale).
    double level() const { return _level; }

signals:
    // Each new peak, at least 20 times a second.
    void levelChanged(double level);
    // The stream ended on its own (the input or the server went away); no
    // more levels come.
    void failed(const QString &why);

protected:
    void setLevel(double level)
    {
        _level = level;
        emit levelChanged(level);
    }

private:
    double _level = 0;
};
