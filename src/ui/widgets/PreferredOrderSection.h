#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One kind's preferred order on the devices page: a titled list, most
// preferred first, each row by the user's name with the system's beneath,
// and its buttons "Move Up", "Move Down" and "Remove from Order". On a
// row's button, Alt+Up and Alt+Down move the row too, and Delete removes
// it; the focus stays with the row that moved.
class PreferredOrderSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferredOrderSection)

public:
    struct Row
    {
        QString deviceId;
        QString name;
        QString details; // "System: …", and whether it is connected

        bool operator==(const Row &) const = default;
    };

    explicit PreferredOrderSection(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return _rows; }
    // The switch "Notify When the Order Switches", shown in one section only.
    void setAnnounceSwitch(bool shown, bool on);
    QCheckBox *announceSwitch() const { return _announce; }

    // Each row's buttons, by row: up, down, remove.
    QList<QPushButton *> buttonsOf(const QString &deviceId) const;
    QList<QWidget *> focusOrder() const;

signals:
    void moveRequested(const QString &deviceId, int by);
    void removeRequested(const QString &deviceId);
    void announceToggled(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _build();

    QLabel *_title;
    QCheckBox *_announce;
    QVBoxLayout *_listLayout;
    QList<Row> _rows;
    QList<QList<QPushButton *>> _buttons; // by row
    QString _focusAfter;                  // the row that moved, and which of its buttons had the focus
    int _focusButton = -1;
};
