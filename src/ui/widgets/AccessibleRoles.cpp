#include "ui/widgets/AccessibleRoles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// A page tab that can be pressed, and says whether it is the one shown.
class PageTab final : public QAccessibleWidget
{
public:
    explicit PageTab(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::PageTab)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A level bar whose value, 0 to 1, a screen reader can read. Qt 6.4 has no
// level-bar role; the progress bar is the role screen readers read a
// current value of in the same way.
class LevelBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit LevelBarAccessible(QWidget *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return widget()->property("level"); }
    void setCurrentValue(const QVariant &) override {} // read only
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }
};

// A button that is pressed or not (a switch), or one choice of a few (a
// segment of a selector): its state says which, and each of its actions is a
// click, so assistive tools and voice control change what a click changes.
class ChoiceButton final : public QAccessibleWidget
{
public:
    ChoiceButton(QAbstractButton *button, QAccessible::Role role)
        : QAccessibleWidget(button, role)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isChecked() && role() == QAccessible::Button;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? button()->text() : own;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *roleFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("DeviceCard"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (className == QLatin1String("SectionHeader"))
        return new QAccessibleWidget(widget, QAccessible::Heading);
    if (className == QLatin1String("MessageBar"))
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    // Qt 6.4's AT-SPI bridge has no toggle-button role: a pressed-or-not
    // button is the nearest it reads (GTK's toggle buttons read the same way).
    if (className == QLatin1String("Switch"))
        return new ChoiceButton(static_cast<QAbstractButton *>(widget), QAccessible::Button);
    if (className == QLatin1String("SegmentButton"))
        return new ChoiceButton(static_cast<QAbstractButton *>(widget), QAccessible::RadioButton);
    if (className == QLatin1String("LevelBar"))
        return new LevelBarAccessible(widget);
    if (className == QLatin1String("LinkLabel"))
        return new QAccessibleWidget(widget, QAccessible::Link);
    if (className == QLatin1String("QAbstractButton") && widget->property(AccessibleRoles::PageTabProperty).toBool())
        return new PageTab(static_cast<QAbstractButton *>(widget));
    return nullptr;
}

} // namespace

void AccessibleRoles::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
}

void AccessibleRoles::announce(QWidget *bar)
{
    QAccessibleEvent event(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
