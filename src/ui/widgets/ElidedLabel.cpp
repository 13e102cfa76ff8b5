/*
 * Shows one line of plain text, cut with an ellipsis when it is wider than the label. Only the
 * painting is shortened: QLabel keeps the whole text, and isElided measures that text against the
 * current width. The tooltip depends on the same measure, so it is worked out again whenever text,
 * size or font changes.
 */
#include "ui/widgets/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    setAccessibleName(text);
    _updateToolTip();
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // Three characters and an ellipsis are the least a layout must leave. For a text as short as
    // "Hi" the whole width is smaller, and std::min picks that.
    const int few = fontMetrics().horizontalAdvance(text().left(3) + QChar(0x2026));
    return {std::min(whole.width(), few + margins.left() + margins.right()), whole.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event); // with a selection, where it may have one
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    _updateToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font can change the text's width without any resize.
    if (event->type() == QEvent::FontChange)
        _updateToolTip();
}

void ElidedLabel::_updateToolTip()
{
    const QString tip = isElided() ? text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}
