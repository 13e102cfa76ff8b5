/*
 * Holds a section's rows as plain data and turns them into widgets only when they are needed.
 * setRows stores the data, _build makes one card per row and _dropRows deletes the cards, while
 * _built records whether widgets now stand for _rows. The title button's toggled signal runs
 * setExpanded and then emits expandedChanged; a direct call to setExpanded emits nothing. A click
 * on a row's button emits actionRequested with that row's device id.
 */
#include "ui/widgets/DeviceSection.h"

#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/Keld.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

DeviceSection::DeviceSection(QString actionLabel, bool collapsible, QWidget *parent)
    : QWidget(parent)
    , _actionLabel(std::move(actionLabel))
    , _collapsible(collapsible)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    _toggle = new QToolButton;
    _toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _toggle->setAutoRaise(true);
    _toggle->setCheckable(collapsible);
    _toggle->setFocusPolicy(collapsible ? Qt::StrongFocus : Qt::NoFocus);
    _toggle->setCursor(collapsible ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Keld::setColorRole(_toggle, ColorRole::text); // the accent reads too faintly at this size in some themes
    Keld::setWeight(_toggle, Keld::Weight::semibold);
    layout->addWidget(_toggle, 0, Qt::AlignLeft);
    _list = new QWidget;
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(6);
    layout->addWidget(_list);
    // The button already has its new checked state here, so setExpanded leaves that alone.
    // Listeners are told last, when isExpanded() gives the new answer.
    connect(_toggle, &QToolButton::toggled, this, [this](bool open) {
        setExpanded(open);
        emit expandedChanged(open);
    });
    // A collapsible section starts closed, any other open. The open one counts as built while it
    // has no rows yet, so the first setRows makes its widgets at once.
    setExpanded(!collapsible);
}

void DeviceSection::setTitle(const QString &title)
{
    _title = title;
    _toggle->setText(title);
    _toggle->setAccessibleName(title);
}

void DeviceSection::setIcon(Icon icon, const QString &meaning)
{
    _toggle->setIcon(Icons::icon(icon, ColorRole::accent));
    _toggle->setAccessibleDescription(meaning);
}

QString DeviceSection::title() const
{
    return _title;
}

void DeviceSection::setExpanded(bool expanded)
{
    // A section that can't collapse stays open: false becomes true here.
    expanded = expanded || !_collapsible;
    if (_collapsible && _toggle->isChecked() != expanded) {
        // Unblocked, setChecked would emit toggled, which would call this method again and emit
        // expandedChanged for a change made by the program.
        const QSignalBlocker quiet(_toggle);
        _toggle->setChecked(expanded);
    }
    // An arrow takes the icon's place on a tool button, so it is set only where the section
    // collapses.
    if (_collapsible)
        _toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    _expanded = expanded;
    if (expanded)
        _build();
    else
        _dropRows();
    _list->setVisible(expanded);
}

bool DeviceSection::isExpanded() const
{
    return _expanded;
}

void DeviceSection::setRows(const QList<Row> &rows)
{
    // Equal rows in the same order keep their widgets, and with them any keyboard focus.
    if (rows == _rows)
        return;
    _rows = rows;
    // Read before _dropRows clears it: rows without widgets stay data alone.
    const bool built = _built;
    _dropRows();
    if (built)
        _build();
}

QList<QPushButton *> DeviceSection::actionButtons()
{
    // The returned pointers hold only until the rows are next dropped, by closing the section or
    // by setRows with other rows.
    _build();
    return _buttons;
}

void DeviceSection::_dropRows()
{
    // A layout item doesn't own its widget, so both are deleted, the widget first while the item
    // can still name it.
    while (QLayoutItem *item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _buttons.clear();
    _built = false;
}

void DeviceSection::_build()
{
    if (_built)
        return;
    _built = true;
    // Rows made after the page was put in order would come last in the Tab
    // order: each goes right after the title, or the row before it.
    QWidget *previous = _toggle;
    for (const Row &row : _rows) {
        auto *line = new QFrame;
        Keld::setComponent(line, Keld::Component::card);
        line->setAccessibleName(row.name);
        line->setAccessibleDescription(row.details);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(16, 10, 12, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Names from outside, on lines that give way to the button.
        auto *name = new ElidedLabel(row.name);
        Keld::setColorRole(name, ColorRole::text);
        Keld::setWeight(name, Keld::Weight::semibold);
        auto *details = new ElidedLabel(row.details);
        Keld::setColorRole(details, ColorRole::text); // muted reads too faintly on a card in some themes
        Keld::setTextSize(details, 12);
        texts->addWidget(name);
        texts->addWidget(details);
        lineLayout->addLayout(texts, 1);
        auto *button = new QPushButton(_actionLabel);
        Keld::setComponent(button, Keld::Component::outlinedButton);
        button->setAccessibleName(_actionLabel);
        button->setAccessibleDescription(row.name); // every row has the same button: say whose
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, id = row.deviceId] { emit actionRequested(id); });
        lineLayout->addWidget(button, 0, Qt::AlignVCenter);
        _listLayout->addWidget(line);
        _buttons << button;
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

QList<QWidget *> DeviceSection::focusOrder() const
{
    QList<QWidget *> order;
    if (_collapsible)
        order << _toggle;
    // Nothing is built here: a closed section normally gives its title alone.
    for (QPushButton *button : _buttons)
        order << button;
    return order;
}
