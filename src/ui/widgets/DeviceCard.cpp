#include "ui/widgets/DeviceCard.h"

#include "models/DeviceTwins.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/LevelBar.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Device names and ids come from outside: shown as plain text, always, on
// one line that gives way to the buttons beside it.
ElidedLabel *plainLabel(KeldTheme::Text textStyle, ColorRole color)
{
    auto *label = new ElidedLabel;
    Keld::setTextStyle(label, textStyle);
    Keld::setColorRole(label, color);
    return label;
}

QString makeDefaultText()
{
    return DeviceCard::tr("Make Default");
}

QString isDefaultText()
{
    return DeviceCard::tr("Is Default", "the button Make Default on the default's own card");
}

// As wide as its widest text: a button whose text changes with the state
// (Make Default, Is Default) moves none of those after it.
class SteadyButton final : public QPushButton
{
public:
    SteadyButton(const QIcon &icon, const QString &text, QStringList texts)
        : QPushButton(icon, text)
        , _texts(std::move(texts))
    {}

    QSize sizeHint() const override
    {
        QSize hint = QPushButton::sizeHint();
        const int besideText = hint.width() - fontMetrics().size(Qt::TextShowMnemonic, text()).width();
        for (const QString &t : _texts)
            hint.setWidth(std::max(hint.width(), besideText + fontMetrics().size(Qt::TextShowMnemonic, t).width()));
        return hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QStringList _texts;
};

QPushButton *actionButton(const QString &text, Icon icon, QStringList texts = {})
{
    QPushButton *button = texts.isEmpty() ? new QPushButton(Icons::icon(icon, ColorRole::accent), text)
                                          : new SteadyButton(Icons::icon(icon, ColorRole::accent), text, texts);
    Keld::setComponent(button, Keld::Component::outlinedButton);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DeviceCard::DeviceCard(const AudioDevice &device, DeviceSource::Capabilities actions, QWidget *parent)
    : QFrame(parent)
    , _device(device)
    , _actions(actions)
{
    Keld::setComponent(this, Keld::Component::card);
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
    _displayName = plainLabel(KeldTheme::Text::bodyMedium, ColorRole::text);
    Keld::setWeight(_displayName, Keld::Weight::semibold);
    _systemName = plainLabel(KeldTheme::Text::bodySmall, ColorRole::muted);
    names->addWidget(_displayName);
    names->addWidget(_systemName);
    top->addLayout(names, 1);
    _badge = new QLabel(tr("Default", "the badge on the default device's card"));
    Keld::setComponent(_badge, Keld::Component::badge);
    // Its room is kept on every card: the card below doesn't move when the
    // default does.
    QSizePolicy badgeRoom = _badge->sizePolicy();
    badgeRoom.setRetainSizeWhenHidden(true);
    _badge->setSizePolicy(badgeRoom);
    top->addWidget(_badge, 0, Qt::AlignTop);
    // Out of the way, at the top: it takes the card off the list.
    _hide = new QPushButton(tr("Hide"));
    Keld::setComponent(_hide, Keld::Component::textButton);
    _hide->setAccessibleName(_hide->text());
    _hide->setCursor(Qt::PointingHandCursor);
    connect(_hide, &QPushButton::clicked, this, [this] { emit hideRequested(_device.id()); });
    top->addWidget(_hide, 0, Qt::AlignTop);
    layout->addLayout(top);

    _idLabel = plainLabel(KeldTheme::Text::bodySmall, ColorRole::muted);
    _idLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_idLabel);

    _controller = new QLineEdit;
    _controller->setMaxLength(AudioDevice::MaxNameLength);
    _controller->setPlaceholderText(tr("Enter custom name..."));
    _controller->setAccessibleName(_controller->placeholderText());
    _controller->setText(device.isRenamed() ? *device.customName() : QString());
    connect(_controller, &QLineEdit::returnPressed, this, &DeviceCard::_submitRename);
    _rename = new QPushButton(tr("Rename"));
    Keld::setComponent(_rename, Keld::Component::filledButton);
    connect(_rename, &QPushButton::clicked, this, &DeviceCard::_submitRename);
    _clear = new IconButton(Icon::close, ColorRole::muted, tr("Clear custom name"), nullptr, 20);
    connect(_clear, &IconButton::clicked, this, &DeviceCard::_clearName);
    _editArea = new QGridLayout;
    _editArea->setHorizontalSpacing(8);
    _editArea->setVerticalSpacing(8);
    layout->addLayout(_editArea);

    // They go on in a second row where the card is too narrow for them.
    auto *buttons = new FlowLayout(8);
    _makeDefault = actionButton(makeDefaultText(), Icon::checkCircle, {makeDefaultText(), isDefaultText()});
    connect(_makeDefault, &QPushButton::clicked, this, [this] { emit makeDefaultRequested(_device.id()); });
    _testSound = actionButton(tr("Play Test Sound"), Icon::volumeUp);
    connect(_testSound, &QPushButton::clicked, this, [this] { emit testSoundRequested(_device.id()); });
    _showLevel = actionButton(tr("Show Level"), Icon::graphicEq);
    _showLevel->setCheckable(true);
    // Like the switches: it shows the meter once the page has one running.
    connect(_showLevel, &QPushButton::clicked, this, [this](bool on) {
        _showLevel->setChecked(!on);
        emit levelRequested(_device.id(), on);
    });
    _copyCommand = actionButton(tr("Copy Switch Command"), Icon::terminal);
    connect(_copyCommand, &QPushButton::clicked, this, [this] { emit copyCommandRequested(_device.id()); });
    _addToOrder = actionButton(tr("Add to Preferred Order"), Icon::favorite);
    _addToOrder->hide();
    connect(_addToOrder, &QPushButton::clicked, this, [this] { emit addToOrderRequested(_device.id()); });
    for (QWidget *w :
         {static_cast<QWidget *>(_makeDefault), static_cast<QWidget *>(_testSound), static_cast<QWidget *>(_showLevel),
          static_cast<QWidget *>(_copyCommand), static_cast<QWidget *>(_addToOrder)})
        buttons->addWidget(w);
    layout->addLayout(buttons);
    _level = new LevelBar;
    _level->setAccessibleName(tr("Input level"));
    _level->hide();
    layout->addWidget(_level);
    _arrange();
    _redraw();
}

QList<QWidget *> DeviceCard::focusOrder() const
{
    // As the eye reads the card: Hide, at the top right, before the field.
    return {_hide, _controller, _rename, _clear, _makeDefault, _testSound, _showLevel, _copyCommand, _addToOrder};
}

void DeviceCard::setOrderOffered(bool offered)
{
    _addToOrder->setVisible(offered);
}

void DeviceCard::setTwinDetail(const QString &detail)
{
    if (detail == _twinDetail)
        return;
    _twinDetail = detail;
    _redraw();
}

void DeviceCard::setPlaying(bool playing)
{
    if (playing == _playing)
        return;
    _playing = playing;
    if (playing)
        _focusOnTestSound = _testSound->hasFocus();
    const QString text = playing ? tr("Playing\u2026") : tr("Play Test Sound");
    _testSound->setText(text);
    _testSound->setAccessibleName(text);
    _testSound->setEnabled(!playing);
    // Disabled, it passed the focus on within the card: it takes it back.
    if (!playing && _focusOnTestSound && isAncestorOf(QApplication::focusWidget()))
        _testSound->setFocus(Qt::OtherFocusReason);
}

void DeviceCard::setLevelShown(bool shown)
{
    _showLevel->setChecked(shown);
    _level->setVisible(shown);
    if (!shown)
        _level->setLevel(0);
}

void DeviceCard::setLevel(double level)
{
    _level->setLevel(level);
}

void DeviceCard::setDevice(const AudioDevice &device)
{
    // Typed text stays unless the custom name itself changed.
    if (device.customName() != _device.customName())
        _controller->setText(device.isRenamed() ? *device.customName() : QString());
    // A meter belongs to one input: another device in this card starts without one.
    if (device.id() != _device.id()) {
        setLevelShown(false);
        setPlaying(false);
    }
    _device = device;
    _redraw();
}

void DeviceCard::_redraw()
{
    const bool output = _device.type() == AudioDeviceType::output;
    _typeIcon->setIcon(output ? Icon::speaker : Icon::mic, false);
    const QString shown = DeviceTwins::label(_device.displayName(), _twinDetail);
    _displayName->setText(shown);
    _systemName->setText(tr("System: %1").arg(_device.systemName()));
    _systemName->setVisible(_device.isRenamed());
    _badge->setVisible(_device.isDefault());
    _idLabel->setText(tr("ID: %1").arg(_device.id()));
    _clear->setVisible(_device.isRenamed());
    // The placeholders stand for no real device: nothing to act on.
    const bool real = !_device.isPlaceholder();
    // The default keeps its button in its place, done: nothing moves under
    // the pointer, and a second click finds nothing to do.
    _makeDefault->setVisible(real && _actions.defaults);
    const QString makeDefault = _device.isDefault() ? isDefaultText() : makeDefaultText();
    if (_makeDefault->text() != makeDefault) {
        // Disabled, it would hand the focus on to the next button (the test
        // sound): the focus goes to the card's name field instead.
        if (_device.isDefault() && window()->focusWidget() == _makeDefault)
            _controller->setFocus(Qt::OtherFocusReason);
        _makeDefault->setText(makeDefault);
        _makeDefault->setAccessibleName(makeDefault);
        _makeDefault->setEnabled(!_device.isDefault());
    }
    _testSound->setVisible(real && output && _actions.testSound);
    _showLevel->setVisible(real && !output && _actions.levelMeter);
    _copyCommand->setVisible(real && _actions.defaults);
    _hide->setVisible(real);
    QString accessible = shown;
    if (_device.isRenamed())
        accessible = tr("%1, System: %2", "the card's name, then the system's").arg(accessible, _device.systemName());
    if (_device.isDefault())
        accessible = tr("%1, Default", "the card's name, then that it is the default").arg(accessible);
    setAccessibleName(accessible);
    setAccessibleDescription(tr("ID: %1").arg(_device.id()));
    // Every card has the same controls: say whose they are.
    _typeIcon->setAccessibleName(output ? tr("Output device") : tr("Input device"));
    for (QWidget *w : focusOrder())
        w->setAccessibleDescription(shown);
    _level->setAccessibleDescription(shown);
}

void DeviceCard::_submitRename()
{
    const QString name = _controller->text().trimmed();
    if (!name.isEmpty())
        emit renameRequested(_device.id(), name);
    _redraw();
}

void DeviceCard::refuseName(const QString &name)
{
    if (_controller->text().trimmed() != name)
        return;
    _controller->setText(_device.isRenamed() ? *_device.customName() : QString());
    _controller->selectAll(); // a new try replaces it
}

void DeviceCard::_clearName()
{
    // The cross goes with the name: the focus stays in the card, in the
    // emptied field, not on the button that would come next.
    if (window()->focusWidget() == _clear)
        _controller->setFocus(Qt::OtherFocusReason);
    emit clearRequested(_device.id());
    _controller->clear();
    _redraw();
}

void DeviceCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _arrange();
}

bool DeviceCard::event(QEvent *event)
{
    // A new text scale changes the buttons' widths, not the card's.
    if (event->type() == QEvent::LayoutRequest)
        _arrange();
    return QFrame::event(event);
}

void DeviceCard::_arrange()
{
    // The buttons' widths follow the text scale: so does the line.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int beside = _rename->sizeHint().width() + _clear->sizeHint().width() + 2 * _editArea->horizontalSpacing();
    const bool wide = width() - margins.left() - margins.right() - beside >= NarrowestField;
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
