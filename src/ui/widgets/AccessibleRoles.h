#pragma once

class QWidget;

// What assistive technology is told about the app's own widgets, beyond
// what Qt derives from their classes: a device card is a group, a section
// title a heading, a link a link, a navigation destination a page tab, a
// message bar an alert that is announced when it appears, a level meter a
// level bar with its value, a switch a button pressed or not, a segment of
// a selector a radio button.
class AccessibleRoles final
{
public:
    // A checkable button with this property set is heard as a page tab.
    static constexpr const char *PageTabProperty = "keldPageTab";

    // Once per process, before the first window is shown.
    static void install();
    // Tells assistive technology that `bar` has just appeared.
    static void announce(QWidget *bar);
};
