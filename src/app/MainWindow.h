#pragma once

#include <QWidget>

// The one top-level window. Closing it ends the program; hiding it doesn't.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(QWidget *parent = nullptr);

    void setContent(QWidget *content);
    // While hidden: gives back the native window and its backing store;
    // showing the window makes them anew.
    void releaseNativeWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
#ifdef SONALYN_BENCH_STARTUP
    void paintEvent(QPaintEvent *event) override;
#endif
};
