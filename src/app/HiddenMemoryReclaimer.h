#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class AppShell;
class QWidget;

// Hidden to the tray a while, the window gives back what only a shown window
// needs; shown again, the page is made anew, as after leaving it.
class HiddenMemoryReclaimer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HiddenMemoryReclaimer)

public:
    // Follows `content`, the window's content, being shown and hidden, and
    // has `shell` let go of its page; a child of `content`.
    HiddenMemoryReclaimer(QWidget &content, AppShell &shell);

    // How long the window stays hidden before what only a shown window
    // needs is given back.
    static constexpr std::chrono::milliseconds ReleaseDelay{2000};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _releaseWhileHidden();

    QWidget &_content;
    AppShell &_shell;
    QTimer _release;
};
