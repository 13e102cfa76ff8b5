#include "ui/screens/HomeScreen.h"

#include "core/logging/LoggedTask.h"
#include "models/DeviceLookup.h"
#include "providers/AudioDevicesNotifier.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/PageParts.h"
#include "ui/widgets/SectionHeader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString Source = QStringLiteral("HomeScreen");

QLabel *styledLabel(const QString &text, KeldTheme::Text textStyle, ColorRole color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    Keld::setTextStyle(label, textStyle);
    Keld::setColorRole(label, color);
    return label;
}

QWidget *centred(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    for (QWidget *w : widgets)
        layout->addWidget(w, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

} // namespace

HomeScreen::HomeScreen(AudioDevicesNotifier &devices, LogService &log, QWidget *parent)
    : QWidget(parent)
    , _devices(devices)
    , _log(log)
    , _meters(
          devices, [this](const QString &deviceId) { return _card(deviceId); }, *this)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(4);

    QHBoxLayout *header = PageParts::header(Icon::headset, QStringLiteral("Audio Devices"));
    _refresh = new IconButton(Icon::refresh, ColorRole::accent, QStringLiteral("Refresh devices"));
    connect(_refresh, &IconButton::clicked, this, [this] { _devices.refresh(); });
    header->addWidget(_refresh);
    layout->addLayout(header);
    auto *explanation =
        styledLabel(QStringLiteral("Assign custom names to your audio devices for easy identification."),
                    KeldTheme::Text::bodySmall, ColorRole::muted);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addSpacing(12);

    // Only the body shown is built: the others are made the first time they
    // are needed. Built ahead, their fonts, icons and layout were an eighth
    // of the main thread's start.
    _stack = new QStackedWidget;
    _stack->setCurrentWidget(_bodyPage(Body::loading));
    layout->addWidget(_stack, 1);

    watchState(_devices, this, [this](const DeviceListState &state) { _draw(state); });
}

QStringList HomeScreen::sectionTitles() const
{
    QStringList titles;
    for (QWidget *header : _headers)
        titles << static_cast<SectionHeader *>(header)->title();
    return titles;
}

QString HomeScreen::errorText() const
{
    return _errorText ? _errorText->text() : QString();
}

QWidget *HomeScreen::_makeBody(Body body)
{
    switch (body) {
    case Body::loading: {
        auto *progress = new QProgressBar;
        progress->setRange(0, 0); // no percentage: it runs until the list is there
        progress->setTextVisible(false);
        progress->setFixedWidth(200);
        progress->setAccessibleName(QStringLiteral("Loading devices"));
        return centred({progress});
    }
    case Body::error: {
        _errorText = styledLabel(QString(), KeldTheme::Text::bodySmall, ColorRole::muted);
        _errorText->setWordWrap(true);
        _errorText->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(QStringLiteral("Retry"));
        Keld::setComponent(retry, Keld::Component::filledButton);
        retry->setIcon(Icons::onAccentIcon(Icon::refresh));
        connect(retry, &QPushButton::clicked, this, [this] { _devices.refresh(); });
        return centred(
            {new IconView(Icon::error, 48, ColorRole::danger),
             styledLabel(QStringLiteral("Failed to load devices"), KeldTheme::Text::titleMedium, ColorRole::danger),
             _errorText, retry});
    }
    case Body::empty:
        return centred(
            {new IconView(Icon::speakerGroup, 64, ColorRole::muted),
             styledLabel(QStringLiteral("No audio devices found"), KeldTheme::Text::bodyLarge, ColorRole::muted)});
    case Body::devices: {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // Tab goes straight to the cards
        auto *list = new QWidget;
        _listLayout = new QVBoxLayout(list);
        _listLayout->setContentsMargins(0, 0, 8, 16);
        _listLayout->setSpacing(10);
        scroll->setWidget(list);
        list->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        return scroll;
    }
    }
    Q_UNREACHABLE();
}

QWidget *HomeScreen::_bodyPage(Body body)
{
    QWidget *&page = _bodies[size_t(body)];
    if (!page) {
        page = _makeBody(body);
        _stack->addWidget(page);
    }
    return page;
}

void HomeScreen::_draw(const DeviceListState &state)
{
    _body = state.isLoading()           ? Body::loading
            : state.isError()           ? Body::error
            : state.devices().isEmpty() ? Body::empty
                                        : Body::devices;
    QWidget *page = _bodyPage(_body);
    if (_body == Body::devices) {
        _drawDevices(state.devices());
    } else {
        _dropCards();
        if (_body == Body::error)
            _errorText->setText(state.error());
    }
    _stack->setCurrentWidget(page);
}

void HomeScreen::_dropCards()
{
    _meters.drop(QStringLiteral("the device list is being read again"));
    for (DeviceCard *card : _cards)
        delete card;
    _cards.clear();
    qDeleteAll(_headers);
    _headers.clear();
}

void HomeScreen::_drawDevices(const QList<AudioDevice> &devices)
{
    QList<AudioDevice> ordered;
    qsizetype outputs = 0;
    for (const AudioDevice &d : devices)
        if (d.type() == AudioDeviceType::output) {
            ordered << d;
            ++outputs;
        }
    for (const AudioDevice &d : devices)
        if (d.type() == AudioDeviceType::input)
            ordered << d;

    // Cards stay at their places in the list; only their devices change.
    while (_listLayout->count() > 0)
        delete _listLayout->takeAt(0);
    qDeleteAll(_headers);
    _headers.clear();
    while (qsizetype(_cards.size()) > ordered.size()) {
        delete _cards.back();
        _cards.pop_back();
    }
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (i < qsizetype(_cards.size())) {
            _cards[size_t(i)]->setDevice(ordered[i]);
            continue;
        }
        auto *card = new DeviceCard(ordered[i], _devices.capabilities());
        connect(card, &DeviceCard::renameRequested, this, &HomeScreen::_rename);
        connect(card, &DeviceCard::clearRequested, this, &HomeScreen::_clear);
        connect(card, &DeviceCard::makeDefaultRequested, this, [this](const QString &id) { _makeDefault(id); });
        connect(card, &DeviceCard::testSoundRequested, this, [this](const QString &id) { _playTestSound(id); });
        connect(card, &DeviceCard::levelRequested, &_meters, &LevelMeters::request);
        connect(card, &DeviceCard::copyCommandRequested, this, &HomeScreen::_copySwitchCommand);
        _cards.push_back(card);
    }

    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (i == 0 && outputs > 0) {
            _headers << new SectionHeader(Icon::speaker, QStringLiteral("Output Devices (%1)").arg(outputs));
            _listLayout->addWidget(_headers.last());
        }
        if (i == outputs) {
            _headers << new SectionHeader(Icon::mic,
                                          QStringLiteral("Input Devices (%1)").arg(ordered.size() - outputs));
            _listLayout->addWidget(_headers.last());
        }
        _listLayout->addWidget(_cards[size_t(i)]);
    }
    _listLayout->addStretch();
    // Screen readers read children in the order they were made; headers are
    // made anew here and would come after the cards.
    for (int i = 0; i < _listLayout->count(); ++i)
        if (QWidget *w = _listLayout->itemAt(i)->widget())
            w->raise();
    _meters.followCards();
    // Cards made after the window was built would come last in the Tab
    // order, after a bottom bar: put them in reading order, after Refresh.
    QWidget *previous = _refresh;
    for (DeviceCard *card : _cards)
        for (QWidget *w : card->focusOrder()) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
}

void HomeScreen::_rename(const QString &deviceId, const QString &name)
{
    // The card keeps showing the old name: the bar says why.
    startLogged(
        _devices.renameDevice(deviceId, name), _log, Source,
        QStringLiteral("Renaming ") + deviceId + QStringLiteral(" failed"),
        [self = QPointer<HomeScreen>(this), shown = _shownName(deviceId), name = name.trimmed()](const QString &error) {
            if (self)
                self->_tell(QStringLiteral("The name \"%1\" for %2 was not saved: %3").arg(name, shown, error), true);
        });
}

void HomeScreen::_clear(const QString &deviceId)
{
    startLogged(_devices.clearName(deviceId), _log, Source,
                QStringLiteral("Clearing the custom name of ") + deviceId + QStringLiteral(" failed"),
                [self = QPointer<HomeScreen>(this), shown = _shownName(deviceId)](const QString &error) {
                    if (self)
                        self->_tell(QStringLiteral("The custom name of %1 was not cleared: %2").arg(shown, error),
                                    true);
                });
}

DeviceCard *HomeScreen::_card(const QString &deviceId) const
{
    for (DeviceCard *card : _cards)
        if (card->device().id() == deviceId)
            return card;
    return nullptr;
}

QString HomeScreen::_shownName(const QString &deviceId) const
{
    const DeviceCard *card = _card(deviceId);
    return card ? card->device().displayName() : deviceId;
}

void HomeScreen::_tell(const QString &text, bool failure)
{
    if (failure)
        MessageBar::showFailure(this, text);
    else
        MessageBar::show(this, text);
}

// For a desktop's keyboard shortcut: the command goes on the clipboard,
// and the bar says what it is.
void HomeScreen::_copySwitchCommand(const QString &deviceId)
{
    const DeviceCard *card = _card(deviceId);
    if (!card)
        return;
    const QString command = DeviceLookup::switchCommand(card->device(), _devices.state()->devices());
    QGuiApplication::clipboard()->setText(command);
    _tell(QStringLiteral("Copied: ") + command, false);
}

QCoro::Task<> HomeScreen::_makeDefault(QString deviceId)
{
    QPointer<HomeScreen> self(this);
    const QString name = _shownName(deviceId);
    const Result<> made = co_await _devices.makeDefault(deviceId);
    if (self && !made)
        _tell(QStringLiteral("Could not make %1 the default: %2").arg(name, made.error()), true);
}

QCoro::Task<> HomeScreen::_playTestSound(QString deviceId)
{
    QPointer<HomeScreen> self(this);
    const QString name = _shownName(deviceId);
    const Result<> played = co_await _devices.playTestSound(deviceId);
    if (self && !played)
        _tell(QStringLiteral("Could not play the test sound on %1: %2").arg(name, played.error()), true);
}
