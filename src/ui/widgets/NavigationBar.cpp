/*
 * Lays out one checkable button per destination, in a column for the rail or a row for the bottom
 * bar, and keeps their checked states in step with _selected. A click, by mouse or key, goes
 * through one lambda that checks the clicked button, unchecks the rest, stores the index and then
 * emits destinationChosen. Arrow keys only move the focus and choose nothing. The buttons paint
 * themselves in full, reading the theme's colours at each paint.
 */
#include "ui/widgets/NavigationBar.h"

#include "ui/widgets/AccessibleRoles.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/ThemeRoles.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// One destination: its icon over its label.
class DestinationButton final : public QAbstractButton
{
public:
    DestinationButton(const NavigationBar::Destination &d, NavigationBar::Mode mode, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(d.icon)
        , _mode(mode)
    {
        // Heard as a page tab, selected or not, rather than as a check box;
        // set before anything asks for the button's accessible interface.
        setProperty(AccessibleRoles::PageTabProperty, true);
        setText(d.label);
        setCheckable(true);
        setAccessibleName(d.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Label text scales with the rest of the content's text.
        Keld::setTextStyle(this, KeldTheme::Text::labelSmall);
    }

    QSize sizeHint() const override
    {
        // The label scales with the content's text: the button widens with it.
        const QFontMetrics metrics = fontMetrics();
        // A label 15 high and 70 wide needs 70 + 16 = 86 across, more than either minimum, so the
        // hint is 86 by 67 in the rail (40 + 15 + 12) and 86 by 59 in the bottom bar.
        const int label = metrics.height(), across = metrics.horizontalAdvance(text()) + 16;
        return _mode == NavigationBar::Mode::rail ? QSize(std::max(80, across), 40 + label + 12)
                                                  : QSize(std::max(72, across), 32 + label + 12);
    }

protected:
    // The arrow keys along the bar move between destinations; Enter or
    // Space chooses one.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only the keys along the bar's own axis give a step: Up and Down in the rail, Left and
        // Right in the bottom bar.
        const bool rail = _mode == NavigationBar::Mode::rail;
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Up:
            step = rail ? -1 : 0;
            break;
        case Qt::Key_Down:
            step = rail ? 1 : 0;
            break;
        case Qt::Key_Left:
            step = rail ? 0 : -1;
            break;
        case Qt::Key_Right:
            step = rail ? 0 : 1;
            break;
        default:
            break;
        }
        if (step == 0 || event->modifiers() != Qt::NoModifier) {
            QAbstractButton::keyPressEvent(event);
            return;
        }
        // Children are listed in the order they were created, which is also the order they are
        // laid out in.
        const QList<DestinationButton *> all =
            parentWidget()->findChildren<DestinationButton *>(Qt::FindDirectChildrenOnly);
        const qsizetype at = all.indexOf(this);
        // Wraps round at both ends. Adding the size keeps the remainder from going negative: with
        // 4 buttons, a step back from the first is (0 - 1 + 4) % 4 = 3, the last.
        all[(at + step + all.size()) % all.size()]->setFocus(Qt::TabFocusReason);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QColor accent = ThemeRoles::color(ColorRole::accent);
        const QRect pill(width() / 2 - 28, 6, 56, 30);
        if (selected) {
            QColor tint = accent;
            tint.setAlphaF(0.15f);
            painter.setBrush(tint);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(pill, 15, 15);
        }
        // The style draws nothing here, so the focus ring is painted by hand, inset to keep the
        // whole pen width inside the widget.
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accent, 2));
            painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8);
        }
        Icons::paint(painter, pill, _icon, 24, selected ? accent : ThemeRoles::color(ColorRole::muted), !selected);
        // Rail labels are always in the text colour; the bar marks the selection.
        const QColor label = _mode == NavigationBar::Mode::rail ? ThemeRoles::textColor(ColorRole::text)
                             : selected                         ? ThemeRoles::textColor(ColorRole::accent)
                                                                : ThemeRoles::textColor(ColorRole::muted);
        painter.setFont(font());
        painter.setPen(label);
        // QRect::bottom() is the last row inside the pill, 6 + 30 - 1 = 35, so the text starts at
        // 39. At the hinted heights a label 15 high then has 67 - 39 = 28 rows in the rail and 59
        // - 39 = 20 in the bottom bar.
        painter.drawText(QRect(0, pill.bottom() + 4, width(), height() - pill.bottom() - 4),
                         Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    Icon _icon;
    NavigationBar::Mode _mode;
};

} // namespace

NavigationBar::NavigationBar(Mode mode, const QList<Destination> &destinations, int selected, QWidget *parent)
    : QWidget(parent)
    , _mode(mode)
    , _selected(selected)
{
    setAttribute(Qt::WA_StyledBackground);
    Keld::setComponent(this, Keld::Component::surface);
    QBoxLayout *layout = mode == Mode::rail ? static_cast<QBoxLayout *>(new QVBoxLayout(this))
                                            : static_cast<QBoxLayout *>(new QHBoxLayout(this));
    layout->setContentsMargins(8, 12, 8, mode == Mode::rail ? 12 : 4);
    layout->setSpacing(mode == Mode::rail ? 8 : 0);
    if (mode == Mode::rail) {
        // The app's emblem; it does nothing when clicked.
        auto *emblem = new IconView(Icon::headset, 32, ColorRole::accent);
        layout->addWidget(emblem, 0, Qt::AlignHCenter);
        layout->addSpacing(12);
    }
    for (int i = 0; i < destinations.size(); ++i) {
        auto *button = new DestinationButton(destinations[i], mode, this);
        // The starting selection emits nothing, because setChecked() does not raise clicked.
        button->setChecked(i == selected);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            // The buttons are in no exclusive group, so a click on the current destination has
            // just unchecked it; this loop checks it again, and the signal is emitted for that
            // click too.
            for (int j = 0; j < _buttons.size(); ++j)
                _buttons[j]->setChecked(j == i);
            // Stored before the signal, so a handler that asks selected() gets the new index.
            _selected = i;
            emit destinationChosen(i);
        });
        _buttons << button;
        // In the bottom bar equal stretch factors spread the buttons over the width; in the rail
        // they keep their own height and the stretch added last holds them at the top.
        layout->addWidget(button, mode == Mode::rail ? 0 : 1, Qt::AlignHCenter);
    }
    if (mode == Mode::rail)
        layout->addStretch();
}

QAbstractButton *NavigationBar::button(int index) const
{
    // An index outside the list gives null.
    return _buttons.value(index);
}

void NavigationBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeRoles::color(ColorRole::surface));
    QWidget::paintEvent(event);
}
