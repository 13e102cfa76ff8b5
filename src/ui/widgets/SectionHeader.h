#pragma once

#include "ui/widgets/Icons.h"

#include <QWidget>

class QLabel;

// A heading of an icon and a title, both in the accent colour, the title semi-bold.
class SectionHeader final : public QWidget
{
    Q_OBJECT

public:
    SectionHeader(Icon icon, const QString &title, int iconSize = 20, QWidget *parent = nullptr);
    QString title() const;

private:
    QLabel *_title;
};
