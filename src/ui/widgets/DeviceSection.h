#pragma once

#include "ui/widgets/Icons.h"

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// A titled list of devices that have no card: those not connected now, or
// those the user hid. Each row names its device and offers one action
// ("Forget", "Show"). A collapsible section opens and closes by its title.
// Its rows are widgets only while it is open: a closed section holds their
// data alone, since a long-used store remembers hundreds of devices and each
// row's widgets cost some 17 KB.
class DeviceSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceSection)

public:
    struct Row
    {
        QString deviceId;
        QString name;
        QString details; // the system's name, when it was last seen

        bool operator==(const Row &) const = default;
    };

    DeviceSection(QString actionLabel, bool collapsible, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // An icon before the title (a section that does not open and close),
    // and what it stands for, for screen readers.
    void setIcon(Icon icon, const QString &meaning);
    QString title() const;
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return _rows; }
    void setExpanded(bool expanded);
    bool isExpanded() const;

    // The title, which opens and closes the list when the section is collapsible.
    QToolButton *toggle() const { return _toggle; }
    // Each row's button; asked of a closed section, the rows are built
    // (hidden) for it.
    QList<QPushButton *> actionButtons();
    // The title, then each built row's button, in reading order.
    QList<QWidget *> focusOrder() const;

signals:
    void actionRequested(const QString &deviceId);
    // Opened or closed by the user.
    void expandedChanged(bool expanded);

private:
    void _build();
    void _dropRows();

    QString _actionLabel;
    bool _collapsible;
    bool _expanded = true;
    QString _title;
    QToolButton *_toggle;
    QWidget *_list;
    QVBoxLayout *_listLayout;
    QList<Row> _rows;
    QList<QPushButton *> _buttons; // empty until the rows are built
    bool _built = false;
};
