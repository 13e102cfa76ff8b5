// Built as it is with the program, and again once for each misspelling,
// which must not compile (tests/CMakeLists.txt, the keld_spelling tests).
#include "ui/widgets/Keld.h"

#include <QLabel>

void askForALook(QLabel *label);

void askForALook(QLabel *label)
{
#if defined(KELD_MISSPELLED_COMPONENT)
    Keld::setComponent(label, Keld::Component::crad);
#elif defined(KELD_COMPONENT_AS_TEXT)
    Keld::setComponent(label, "card");
#elif defined(KELD_MISSPELLED_COLOUR)
    Keld::setColorRole(label, ColorRole::mutd);
#else
    Keld::setComponent(label, Keld::Component::card);
    Keld::setColorRole(label, ColorRole::muted);
#endif
}
