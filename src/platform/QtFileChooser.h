#pragma once

#include "platform/FileChooser.h"

#include <QPointer>
#include <QWidget>

// FileChooser through QFileDialog (the desktop's own dialog where Qt has
// one), over the main window.
class QtFileChooser final : public FileChooser
{
public:
    explicit QtFileChooser(QWidget *parent);

    QString saveFileName(const QString &title, const QString &suggested, const QString &filter) override;
    QString openFileName(const QString &title, const QString &filter) override;

private:
    QPointer<QWidget> _parent;
};
