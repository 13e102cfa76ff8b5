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
