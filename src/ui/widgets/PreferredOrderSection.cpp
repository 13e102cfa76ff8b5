/*
 * Shows devices in order as cards with buttons to move or remove each, but never changes the order
 * itself. Buttons and keys emit moveRequested or removeRequested, and a new order comes in through
 * setRows(), which rebuilds every card. A rebuild deletes the button that had the focus, so
 * _focusAfter and _focusButton carry the moved row's id and button across it. _rows and _buttons
 * run in parallel: the same index means the same device.
 */
#include "ui/widgets/PreferredOrderSection.h"

#include "ui/widgets/Keld.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

PreferredOrderSection::PreferredOrderSection(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    _title = new QLabel;
    _title->setTextFormat(Qt::PlainText);
    Keld::setColorRole(_title, ColorRole::text);
    Keld::setWeight(_title, Keld::Weight::semibold);
    layout->addWidget(_title);
    _announce = new QCheckBox(tr("Notify When the Order Switches"));
    _announce->setAccessibleName(_announce->text());
    _announce->hide();
    // clicked, not toggled: setAnnounceSwitch() may set the box without the signal going out.
    connect(_announce, &QCheckBox::clicked, this, &PreferredOrderSection::announceToggled);
    layout->addWidget(_announce);
    _listLayout = new QVBoxLayout;
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(6);
    layout->addLayout(_listLayout);
}

void PreferredOrderSection::setTitle(const QString &title)
{
    _title->setText(title);
    setAccessibleName(title);
}

QString PreferredOrderSection::title() const
{
    return _title->text();
}

void PreferredOrderSection::setAnnounceSwitch(bool shown, bool on)
{
    _announce->setVisible(shown);
    _announce->setChecked(on);
}

void PreferredOrderSection::setRows(const QList<Row> &rows)
{
    // An equal list leaves the cards alone, and with them the keyboard focus.
    if (rows == _rows)
        return;
    _rows = rows;
    _build();
}

// The first row with this id counts; an unknown id gives an empty list.
QList<QPushButton *> PreferredOrderSection::buttonsOf(const QString &deviceId) const
{
    for (qsizetype i = 0; i < _rows.size(); ++i)
        if (_rows[i].deviceId == deviceId)
            return _buttons.value(i);
    return {};
}

QList<QWidget *> PreferredOrderSection::focusOrder() const
{
    QList<QWidget *> order;
    // isHidden() asks about the box's own state, so it is listed even while the section around it
    // is not on screen yet.
    if (!_announce->isHidden())
        order << _announce;
    for (const QList<QPushButton *> &row : _buttons)
        for (QPushButton *button : row)
            order << button;
    return order;
}

void PreferredOrderSection::_build()
{
    // takeAt() hands over the item, and deleting an item does not delete its widget, so both go
    // here.
    while (QLayoutItem *item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _buttons.clear();
    QWidget *previous = _announce;
    QPushButton *focus = nullptr;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const Row &row = _rows[i];
        auto *line = new QFrame;
        _listLayout->addWidget(line); // in the window first: the Tab order links only widgets of one window
        Keld::setComponent(line, Keld::Component::card);
        // A language may write a place in a list otherwise ("1." is German too, but not everywhere).
        const QString placed =
            tr("%1. %2", "a place in the order, then the device's name").arg(QLocale().toString(int(i + 1)), row.name);
        line->setAccessibleName(placed);
        line->setAccessibleDescription(row.details);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(16, 10, 12, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(placed);
        name->setTextFormat(Qt::PlainText);
        Keld::setColorRole(name, ColorRole::text);
        Keld::setWeight(name, Keld::Weight::semibold);
        auto *details = new QLabel(row.details);
        details->setTextFormat(Qt::PlainText);
        details->setWordWrap(true);
        Keld::setColorRole(details, ColorRole::text);
        Keld::setTextSize(details, 12);
        texts->addWidget(name);
        texts->addWidget(details);
        lineLayout->addLayout(texts, 1);
        QList<QPushButton *> buttons;
        for (const QString &label : {tr("Move Up"), tr("Move Down"), tr("Remove from Order")}) {
            auto *button = new QPushButton(label);
            Keld::setComponent(button, Keld::Component::outlinedButton);
            button->setAccessibleName(label);
            button->setAccessibleDescription(row.name); // every row has the same buttons: say whose
            button->setCursor(Qt::PointingHandCursor);
            button->installEventFilter(this);
            lineLayout->addWidget(button, 0, Qt::AlignVCenter);
            buttons << button;
            // Chains the buttons one after another, so Tab goes from the check box through each
            // row, left to right and top to bottom.
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
        // With 3 rows, row 0 can't move up and row 2 can't move down (2 + 1 < 3 fails); a single
        // row can do neither.
        buttons[0]->setEnabled(i > 0);
        buttons[1]->setEnabled(i + 1 < _rows.size());
        connect(buttons[0], &QPushButton::clicked, this, [this, id = row.deviceId] {
            // Noted before the signal, because a handler may call setRows() at once and _build()
            // reads both fields.
            _focusAfter = id;
            _focusButton = 0;
            emit moveRequested(id, -1);
        });
        connect(buttons[1], &QPushButton::clicked, this, [this, id = row.deviceId] {
            _focusAfter = id;
            _focusButton = 1;
            emit moveRequested(id, 1);
        });
        connect(buttons[2], &QPushButton::clicked, this, [this, id = row.deviceId] { emit removeRequested(id); });
        // -1 means no move is pending, so a rebuild for another reason doesn't pull the focus
        // here.
        if (row.deviceId == _focusAfter && _focusButton >= 0)
            focus = buttons[_focusButton];
        _buttons << buttons;
    }
    // The row moved keeps the focus; at an end, where its button is off, the other one takes it.
    if (focus) {
        const QList<QPushButton *> row = buttonsOf(_focusAfter);
        if (!focus->isEnabled())
            focus = row.value(_focusButton == 0 ? 1 : 0);
        if (focus && focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
    }
    _focusAfter.clear();
    _focusButton = -1;
}

bool PreferredOrderSection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    for (qsizetype i = 0; i < _buttons.size(); ++i) {
        // The cast pointer is only compared, never used as a button; -1 means the button is in
        // another row.
        const int at = int(_buttons[i].indexOf(static_cast<QPushButton *>(watched)));
        if (at < 0)
            continue;
        // A copy, since a handler of the signals below may replace _rows while the id is still in
        // use.
        const QString id = _rows[i].deviceId;
        const bool alt = key->modifiers() == Qt::AltModifier;
        if (alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const int by = key->key() == Qt::Key_Up ? -1 : 1;
            if (i + by >= 0 && i + by < _rows.size()) {
                _focusAfter = id;
                // A move asked for from Remove from Order (2) puts the focus on the button of that
                // direction, 0 for up or 1 for down; from the other two buttons it stays on the
                // same one.
                _focusButton = at == 2 ? (by < 0 ? 0 : 1) : at;
                emit moveRequested(id, by);
            }
            // At either end no move is requested, but the key is still consumed. Leaving right
            // after the signal also matters: a rebuild may have deleted `watched` and refilled
            // _buttons.
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            emit removeRequested(id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
