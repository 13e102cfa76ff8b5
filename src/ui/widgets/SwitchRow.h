#pragma once

#include <QWidget>

class QLabel;
class Switch;

// A title, a subtitle and a switch. A tap on the row or the switch asks for
// the other value; the row shows a value only when told (once it is stored).
class SwitchRow final : public QWidget
{
    Q_OBJECT

public:
    SwitchRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    Switch *toggle() const { return _switch; }

signals:
    void toggleRequested(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Switch *_switch;
};
