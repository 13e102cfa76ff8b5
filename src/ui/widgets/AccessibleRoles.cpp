#include "ui/widgets/AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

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
