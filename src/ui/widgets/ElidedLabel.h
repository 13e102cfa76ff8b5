#pragma once

#include <QLabel>

// One line of plain text that gives way to its neighbours: where the line
// is too short for it, it ends in an ellipsis, and the whole text is in the
// tooltip. Its accessible name is always the whole text, and so is text().
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Hides QLabel's: the tooltip and the accessible name follow.
    void setText(const QString &text);
    // Whether the text shows cut short now.
    bool isElided() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _updateToolTip();
};
