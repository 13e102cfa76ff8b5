#pragma once

#include <QWidget>

class QFrame;
class QVBoxLayout;

// A dialog drawn over the whole window: a dimmed barrier with a panel in the
// middle. A click on the barrier, outside the panel, closes it like a
// cancel; so does Escape. Tab stays inside it while it is open. It lies
// outside the window's scaled content.
class OverlayDialog : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayDialog)

public:
    // Covers the window that `anyWidget` is in.
    explicit OverlayDialog(QWidget *anyWidget);

    QFrame *panel() const { return _panel; }
    QVBoxLayout *panelLayout() const { return _layout; }

    // Shows it without waiting for it to close.
    void open();

public slots:
    void accept();
    void reject();

signals:
    void finished(bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _finish(bool accepted);

    QFrame *_panel;
    QVBoxLayout *_layout;
    bool _done = false;
};
