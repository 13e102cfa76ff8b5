#include "ui/widgets/DeviceCard.h"

#include "core/theme/KeldTheme.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Device names and ids come from outside: shown as plain text, always.
QLabel *plainLabel(const char *textStyle, const char *color)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setProperty(KeldTheme::TextProperty, QLatin1String(textStyle));
    label->setProperty(KeldTheme::ColorProperty, QLatin1String(color));
    return label;
}

} // namespace

DeviceCard::DeviceCard(const AudioDevice &device, QWidget *parent)
    : QFrame(parent)
    , _device(device)
{
    setProperty(KeldTheme::RoleProperty, QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    _typeIcon = new IconView(Icon::speaker, 24, ColorRole::accent);
    top->addWidget(_typeIcon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    _displayName = plainLabel("bodyMedium", "text");
    _displayName->setProperty("keldWeight", QStringLiteral("semibold"));
    _displayName->setWordWrap(true);
    _systemName = plainLabel("bodySmall", "muted");
    _systemName->setWordWrap(true);
    names->addWidget(_displayName);
    names->addWidget(_systemName);
    top->addLayout(names, 1);
    _badge = new QLabel(QStringLiteral("Default"));
    _badge->setProperty(KeldTheme::RoleProperty, QStringLiteral("badge"));
    top->addWidget(_badge, 0, Qt::AlignTop);
    layout->addLayout(top);

    _idLabel = plainLabel("bodySmall", "muted");
    _idLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_idLabel);

    _controller = new QLineEdit;
    _controller->setPlaceholderText(QStringLiteral("Enter custom name..."));
    _controller->setAccessibleName(QStringLiteral("Enter custom name..."));
    _controller->setText(device.isRenamed() ? *device.customName() : QString());
    connect(_controller, &QLineEdit::returnPressed, this, &DeviceCard::_submitRename);
    _rename = new QPushButton(QStringLiteral("Rename"));
    _rename->setProperty(KeldTheme::RoleProperty, QStringLiteral("filled"));
    connect(_rename, &QPushButton::clicked, this, &DeviceCard::_submitRename);
    _clear = new IconButton(Icon::close, ColorRole::muted, QStringLiteral("Clear custom name"), nullptr, 20);
    connect(_clear, &IconButton::clicked, this, &DeviceCard::_clearName);
    _editArea = new QGridLayout;
    _editArea->setHorizontalSpacing(8);
    _editArea->setVerticalSpacing(8);
    layout->addLayout(_editArea);
    _arrange();
    _redraw();
}

QList<QWidget *> DeviceCard::focusOrder() const
{
    return {_controller, _rename, _clear};
}

void DeviceCard::setDevice(const AudioDevice &device)
{
    // Typed text stays unless the custom name itself changed.
    if (device.customName() != _device.customName())
        _controller->setText(device.isRenamed() ? *device.customName() : QString());
    _device = device;
    _redraw();
}

void DeviceCard::_redraw()
{
    const bool output = _device.type() == AudioDeviceType::output;
    _typeIcon->setIcon(output ? Icon::speaker : Icon::mic, false);
    _displayName->setText(_device.displayName());
    _systemName->setText(QStringLiteral("System: ") + _device.systemName());
    _systemName->setVisible(_device.isRenamed());
    _badge->setVisible(_device.isDefault());
    _idLabel->setText(QStringLiteral("ID: ") + _device.id());
    _clear->setVisible(_device.isRenamed());
    QString accessible = _device.displayName();
    if (_device.isRenamed())
        accessible += QStringLiteral(", System: ") + _device.systemName();
    if (_device.isDefault())
        accessible += QStringLiteral(", Default");
    setAccessibleName(accessible);
    setAccessibleDescription(QStringLiteral("ID: ") + _device.id());
    // Every card has the same controls: say whose they are.
    _typeIcon->setAccessibleName(output ? QStringLiteral("Output device") : QStringLiteral("Input device"));
    for (QWidget *w : focusOrder())
        w->setAccessibleDescription(_device.displayName());
}

void DeviceCard::_submitRename()
{
    const QString name = _controller->text().trimmed();
    if (!name.isEmpty())
        emit renameRequested(_device.id(), name);
    _redraw();
}

void DeviceCard::_clearName()
{
    emit clearRequested(_device.id());
    _controller->clear();
    _redraw();
}

void DeviceCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _arrange();
}

void DeviceCard::_arrange()
{
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const bool wide = width() - margins.left() - margins.right() >= WideEditArea;
    if (_arranged && wide == _wide)
        return;
    _arranged = true;
    _wide = wide;
    for (QWidget *w :
         {static_cast<QWidget *>(_controller), static_cast<QWidget *>(_rename), static_cast<QWidget *>(_clear)})
        _editArea->removeWidget(w);
    _editArea->setColumnStretch(0, 0);
    _editArea->setColumnStretch(1, 0);
    if (wide) {
        _editArea->addWidget(_controller, 0, 0);
        _editArea->addWidget(_rename, 0, 1);
        _editArea->addWidget(_clear, 0, 2);
        _editArea->setColumnStretch(0, 1);
    } else {
        _editArea->addWidget(_controller, 0, 0, 1, 2);
        _editArea->addWidget(_rename, 1, 0);
        _editArea->addWidget(_clear, 1, 1);
        _editArea->setColumnStretch(0, 1);
    }
}
