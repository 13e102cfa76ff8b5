#pragma once

#include "ui/widgets/Icons.h"

class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The pieces every page is built from, so that all pages look alike.
class PageParts final
{
public:
    // A vertically scrolling column filling `page`; returns its layout.
    static QVBoxLayout *scrollingColumn(QWidget *page);
    // The page's header: its icon (28, accent) and its title (large, text
    // colour), then free space; the caller may add buttons at the end.
    static QHBoxLayout *header(Icon icon, const QString &title);
    // A card (surface, border, radius 8) and the layout inside it.
    static QFrame *card(QVBoxLayout *&layout);
};
