#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void MainWindow::setContent(QWidget *content)
{
    layout()->addWidget(content);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The program ends with this window, not with whichever window closes last
    // (a pop-up closing while this one is hidden must not end it).
    if (event->isAccepted())
        QCoreApplication::exit(0); // not quit(): that asks every window again, and a hidden one may refuse
}
