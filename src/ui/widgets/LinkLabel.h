#pragma once

#include <QLabel>

// A text that acts as a link: underlined, in the accent colour, activated by
// a click or, with the keyboard focus on it, by Enter or Space.
class LinkLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
