/*
 * Builds the scrolling column, header and card that pages are put together from, keeping no state
 * between calls.
 */
#include "ui/widgets/PageParts.h"

#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout *PageParts::scrollingColumn(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Makes the column follow the viewport's width, so it reflows with the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(12);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    return layout;
}

// The layout has no parent yet; its widgets get theirs when the caller adds it to a page's layout.
QHBoxLayout *PageParts::header(Icon icon, const QString &title)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconView(icon, 28, ColorRole::accent));
    auto *label = new QLabel(title);
    Keld::setTextStyle(label, KeldTheme::Text::titleLarge);
    Keld::setColorRole(label, ColorRole::text);
    header->addWidget(label);
    header->addStretch();
    return header;
}

// The frame comes without a parent, so the caller has to place it. `layout` is purely an output:
// what it pointed to before is overwritten.
QFrame *PageParts::card(QVBoxLayout *&layout)
{
    auto *frame = new QFrame;
    Keld::setComponent(frame, Keld::Component::card);
    frame->setAttribute(Qt::WA_StyledBackground);
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    return frame;
}
