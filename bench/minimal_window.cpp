// The floor for start-up: a Qt Widgets program that shows one empty window,
// reports its first painted frame like the benchmark build of Sonalyn, and
// ends; with --stay it stays open (for whole-process measures, bench/tray.sh).
// With --text it shows one line of text too: what the text stack alone costs
// (fontconfig, the font database, HarfBuzz, FreeType and a system font).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

class Window final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (_reported)
            return;
        _reported = true;
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::printf("first-frame-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        if (!stay)
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

public:
    bool stay = false;

private:
    bool _reported = false;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    Window window;
    window.stay = QCoreApplication::arguments().contains(QStringLiteral("--stay"));
    window.setWindowTitle(QStringLiteral("Sonalyn"));
    if (QCoreApplication::arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("Output and input devices"), &window))->move(20, 20);
    window.resize(1000, 700);
    window.show();
    return QApplication::exec();
}
