#pragma once

#include <QWidget>

#include <functional>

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

    // A question with Cancel (focused) and a filled button in the danger
    // tone that calls `onConfirm`; opened at once. `name`: the dialog's
    // object name, and `confirmName` its button's.
    static OverlayDialog *confirm(QWidget *anyWidget, const QString &name, const QString &title, const QString &text,
                                  const QString &confirmLabel, const QString &confirmName,
                                  std::function<void()> onConfirm);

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
