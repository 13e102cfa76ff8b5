#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void MainWindow::setContent(QWidget *content)
{
    layout()->addWidget(content);
}

void MainWindow::releaseNativeWindow()
{
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The program ends with this window, not with whichever window closes last
    // (a pop-up closing while this one is hidden must not end it).
    if (event->isAccepted())
        QCoreApplication::exit(0); // not quit(): that asks every window again, and a hidden one may refuse
}

#ifdef SONALYN_BENCH_STARTUP
#include <QTimer>

#include <cstdio>
#include <ctime>

// Benchmark builds only: when the first frame is painted, say when, and end.
void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::printf("first-frame-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
}
#endif
