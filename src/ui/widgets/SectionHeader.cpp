/*
 * Builds a heading row once, in the constructor; the label holds the only copy of the title, which
 * title() reads back.
 */
#include "ui/widgets/SectionHeader.h"

#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"

#include <QHBoxLayout>
#include <QLabel>

SectionHeader::SectionHeader(Icon icon, const QString &title, int iconSize, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(new IconView(icon, iconSize, ColorRole::accent));
    _title = new QLabel(title);
    // Without this, QLabel guesses the format, and a title such as "<b>A</b>" would lose its tags.
    _title->setTextFormat(Qt::PlainText);
    Keld::setTextStyle(_title, KeldTheme::Text::titleSmall);
    Keld::setColorRole(_title, ColorRole::accent);
    Keld::setWeight(_title, Keld::Weight::semibold);
    layout->addWidget(_title);
    layout->addStretch();
    setAccessibleName(title);
}

QString SectionHeader::title() const
{
    return _title->text();
}
