/*
 * Runs Qt's static file dialogs over the parent widget, or with no parent once that is gone; a
 * cancelled dialog gives an empty string.
 */
#include "platform/QtFileChooser.h"

#include <QFileDialog>

QtFileChooser::QtFileChooser(QWidget *parent)
    : _parent(parent)
{}

QString QtFileChooser::saveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    return QFileDialog::getSaveFileName(_parent, title, suggested, filter);
}

QString QtFileChooser::openFileName(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(_parent, title, QString(), filter);
}
