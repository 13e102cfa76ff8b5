/*
 * Shows the device list as one of four bodies: loading, error, empty or the cards. Each new state
 * from AudioDevicesNotifier goes through _draw, which picks the body, and _drawDevices, which fits
 * the existing cards and sections to the state. What the user does on a card or section goes to
 * the notifier, the device memory or the preferred order as a coroutine; those that wait hold a
 * QPointer to the page and then tell of a failure or offer an Undo. Since cards are reused for
 * other devices, handlers work with device ids and look the card up again after a wait.
 */
#include "ui/screens/HomeScreen.h"

#include "core/logging/LogService.h"
#include "core/logging/LoggedTask.h"
#include "models/DeviceLookup.h"
#include "models/DeviceTwins.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/PreferredOrder.h"
#include "providers/SettingsNotifier.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/DeviceSection.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/OverlayDialog.h"
#include "ui/widgets/PageParts.h"
#include "ui/widgets/PreferredOrderSection.h"
#include "ui/widgets/SectionHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString Source = QStringLiteral("HomeScreen");

// Plain text, because these labels also show device names and error messages: a name with "<b>" in
// it appears as typed instead of being read as markup.
QLabel *styledLabel(const QString &text, KeldTheme::Text textStyle, ColorRole color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    Keld::setTextStyle(label, textStyle);
    Keld::setColorRole(label, color);
    return label;
}

// Equal stretches above and below keep the group in the middle of whatever height the page has.
// The layout makes `box` the parent of the widgets, so deleting the page deletes them.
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

// The four services are held by reference and must outlive the page. The meters get a function
// that finds a card by device id rather than the cards themselves, since cards come and go.
HomeScreen::HomeScreen(AudioDevicesNotifier &devices, DeviceMemory &memory, SettingsNotifier &settings, LogService &log,
                       QWidget *parent)
    : QWidget(parent)
    , _devices(devices)
    , _memory(memory)
    , _settings(settings)
    , _log(log)
    , _meters(
          devices, [this](const QString &deviceId) { return _card(deviceId); }, *this)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(4);

    QHBoxLayout *header = PageParts::header(Icon::headset, tr("Audio Devices"));
    _refresh = new IconButton(Icon::refresh, ColorRole::accent, tr("Refresh devices"));
    connect(_refresh, &IconButton::clicked, this, [this] { _devices.refresh(); });
    header->addWidget(_refresh);
    layout->addLayout(header);
    auto *explanation = styledLabel(tr("Assign custom names to your audio devices for easy identification."),
                                    KeldTheme::Text::bodySmall, ColorRole::muted);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addSpacing(12);
    // Why the list is short, and what to do; read before the list.
    _notice = styledLabel(QString(), KeldTheme::Text::bodyMedium, ColorRole::text);
    _notice->setWordWrap(true);
    _notice->setObjectName(QStringLiteral("deviceNotice"));
    _notice->hide();
    layout->addWidget(_notice);

    // Only the body shown is built: the others are made the first time they
    // are needed. Built ahead, their fonts, icons and layout were an eighth
    // of the main thread's start.
    _stack = new QStackedWidget;
    // The other pages join the stack through _bodyPage when a state first calls for them, so a
    // page's index in the stack depends on that history. Pages are therefore chosen by pointer,
    // not by index.
    _stack->setCurrentWidget(_bodyPage(Body::loading));
    layout->addWidget(_stack, 1);

    watchState(_devices, this, [this](const DeviceListState &state) { _draw(state); });

    // From card to card without tabbing through every button on the way.
    for (const auto &[key, step] : {std::pair(Qt::Key_Down, 1), std::pair(Qt::Key_Up, -1)}) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // Works while the focus is on this page or a widget inside it, so the same keys stay free
        // for other parts of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { _focusCard(step); });
    }
}

// Moves the focus to the name field of the next or previous card. With heading, card A, card B in
// the list and the focus in A, Down starts at index 2 and takes B; Up starts at 0, finds only the
// heading and leaves the focus where it is. From a section below the cards, Up goes to the nearest
// card above it.
void HomeScreen::_focusCard(int step)
{
    // The list layout exists once the devices page has been built; before that, or with another
    // body shown, there is no card to go to.
    if (_body != Body::devices || !_listLayout)
        return;
    // The list's widgets as they are laid out, top to bottom: what the eye
    // reads as the next card, whichever section it is in.
    QList<QWidget *> list;
    // The stretch at the end is an item without a widget and is left out, so indices in `list`
    // count widgets only.
    for (int i = 0; i < _listLayout->count(); ++i)
        if (QWidget *w = _listLayout->itemAt(i)->widget())
            list << w;
    const QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1; // above the list (the page's header): before the first card
    for (qsizetype i = 0; i < list.size(); ++i)
        if (focus && (list[i] == focus || list[i]->isAncestorOf(focus)))
            at = i;
    // Without this test, Up from the page's header would start at -2; it is a plain no-op instead.
    // Down from there starts at -1 + 1 = 0, the top of the list.
    if (at < 0 && step < 0)
        return;
    for (qsizetype i = at + step; i >= 0 && i < list.size(); i += step) {
        auto *card = qobject_cast<DeviceCard *>(list[i]);
        if (!card || !card->isVisible())
            continue;
        _focusName(card);
        return;
    }
}

// Accepts null, so callers can pass on what _card found without testing it first.
void HomeScreen::_focusName(DeviceCard *card)
{
    if (!card)
        return;
    // The cast relies on _makeBody making this page a QScrollArea. The page is there whenever a
    // card is, since _draw fetches it before _drawDevices makes cards.
    auto *scroll = static_cast<QScrollArea *>(_bodies[size_t(Body::devices)]);
    // The order matters: the whole card is brought into view first, then its name field, so the
    // field wins when both don't fit.
    scroll->ensureWidgetVisible(card, 0, 0);
    scroll->ensureWidgetVisible(card->nameField(), 0, 8); // a card taller than the page
    card->nameField()->setFocus(Qt::ShortcutFocusReason);
}

// The titles of the kind headings alone, outputs before inputs. _headers is filled only with
// SectionHeader objects, which the cast relies on.
QStringList HomeScreen::sectionTitles() const
{
    QStringList titles;
    for (QWidget *header : _headers)
        titles << static_cast<SectionHeader *>(header)->title();
    return titles;
}

// Empty until the error page is first built. After that it gives the last error's text, also while
// another body is shown.
QString HomeScreen::errorText() const
{
    return _errorText ? _errorText->text() : QString();
}

// isVisibleTo asks whether the notice would show if the page did, so the answer is right even
// while the window is hidden.
QString HomeScreen::noticeText() const
{
    return _notice->isVisibleTo(this) ? _notice->text() : QString();
}

QString HomeScreen::noticeFor(const DeviceListState &state, DeviceSource::Capabilities source)
{
    if (!state.isData())
        return {};
    if (state.unreachable())
        return tr("Sonalyn can't reach the sound server (PulseAudio or PipeWire). Check that it is "
                  "running (it starts with your desktop session; logging out and in again starts it), "
                  "and the devices appear here as soon as it answers.");
    QStringList standIns;
    for (const AudioDevice &d : state.devices())
        if (d.isPlaceholder())
            standIns << tr("\u201c%1\u201d", "a device's name, quoted").arg(d.systemName());
    if (!standIns.isEmpty()) {
        // "“A” and “B” stand in": the names joined, then told in the
        // number's own form.
        QString names = standIns.constFirst();
        // Three names give "A and B and C". Passing both texts to one arg() call fills both places
        // in a single pass, so a device name that contains "%2" itself is left as it is.
        for (qsizetype i = 1; i < standIns.size(); ++i)
            names = tr("%1 and %2", "names of stand-in devices, joined").arg(names, standIns[i]);
        return tr("%1 stand(s) in for devices the system did not report.", "%1: the stand-ins' names",
                  int(standIns.size()))
            .arg(names);
    }
    const bool noOutputs = state.count(AudioDeviceType::output) == 0;
    const bool noInputs = state.count(AudioDeviceType::input) == 0;
    // A missing kind is told only for a source whose empty answer is a real one (reportsNone).
    // With such a source, two outputs and no input lead to the last sentence below; with another
    // source, to no notice.
    if (!source.reportsNone || (!noOutputs && !noInputs))
        return {};
    // Whole sentences: a language may need the kind elsewhere, or inflected.
    if (noOutputs && noInputs)
        return tr("The sound server reports no output or input devices. Connect one, or turn it on in the "
                  "system's sound settings, and it appears here at once.");
    if (noOutputs)
        return tr("The sound server reports no output devices. Connect one, or turn it on in the system's sound "
                  "settings, and it appears here at once.");
    return tr("The sound server reports no input devices. Connect one, or turn it on in the system's sound "
              "settings, and it appears here at once.");
}

// Besides returning the page, the error case sets _errorText and the devices case _listLayout. A
// second call for the same body would point them at a new page, so pages are asked for through
// _bodyPage, which keeps the first.
QWidget *HomeScreen::_makeBody(Body body)
{
    switch (body) {
    case Body::loading: {
        auto *progress = new QProgressBar;
        progress->setRange(0, 0); // no percentage: it runs until the list is there
        progress->setTextVisible(false);
        progress->setFixedWidth(200);
        progress->setAccessibleName(tr("Loading devices"));
        return centred({progress});
    }
    case Body::error: {
        // Left empty here; _draw puts in the message each time an error state comes.
        _errorText = styledLabel(QString(), KeldTheme::Text::bodySmall, ColorRole::muted);
        _errorText->setWordWrap(true);
        _errorText->setAlignment(Qt::AlignCenter);
        auto *retry = new QPushButton(tr("Retry"));
        Keld::setComponent(retry, Keld::Component::filledButton);
        retry->setIcon(Icons::onAccentIcon(Icon::refresh));
        connect(retry, &QPushButton::clicked, this, [this] { _devices.refresh(); });
        return centred({new IconView(Icon::error, 48, ColorRole::danger),
                        styledLabel(tr("Failed to load devices"), KeldTheme::Text::titleMedium, ColorRole::danger),
                        _errorText, retry});
    }
    case Body::empty:
        return centred({new IconView(Icon::speakerGroup, 64, ColorRole::muted),
                        styledLabel(tr("No audio devices found"), KeldTheme::Text::bodyLarge, ColorRole::muted)});
    case Body::devices: {
        auto *scroll = new QScrollArea;
        // The list follows the width of the view, so cards get narrower with the window and the
        // page scrolls up and down.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // Tab goes straight to the cards
        auto *list = new QWidget;
        _listLayout = new QVBoxLayout(list);
        _listLayout->setContentsMargins(0, 0, 8, 16);
        _listLayout->setSpacing(10);
        scroll->setWidget(list);
        // After setWidget on purpose: that call turns the fill on, and set earlier this would be
        // undone. With both fills off, the page's own background shows between the cards.
        list->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        return scroll;
    }
    }
    // Each case above returns. A body added to the enum needs a case of its own, as reaching this
    // point is undefined behaviour.
    Q_UNREACHABLE();
}

QWidget *HomeScreen::_bodyPage(Body body)
{
    // A reference to the slot, so the assignment below stores the new page. The stack becomes its
    // owner, and the slot stays valid as long as the page does.
    QWidget *&page = _bodies[size_t(body)];
    if (!page) {
        page = _makeBody(body);
        _stack->addWidget(page);
    }
    return page;
}

void HomeScreen::_draw(const DeviceListState &state)
{
    // Devices that are merely remembered are enough for the list: with none connected and one
    // away, the devices body is shown, with its Not connected section. The empty body needs both
    // lists to be empty.
    _body = state.isLoading()                                     ? Body::loading
            : state.isError()                                     ? Body::error
            : state.devices().isEmpty() && state.away().isEmpty() ? Body::empty
                                                                  : Body::devices;
    // Worked out for every body, not just the list: a state without data gives empty text, and
    // that hides a notice left from the state before.
    const QString notice = noticeFor(state, _devices.capabilities());
    _notice->setText(notice);
    _notice->setAccessibleName(notice);
    _notice->setVisible(!notice.isEmpty());
    // Fetched before the branches: making the page is what sets _listLayout, which _drawDevices
    // fills, and _errorText, which the error branch writes to.
    QWidget *page = _bodyPage(_body);
    if (_body == Body::devices) {
        _drawDevices(state);
    } else {
        _dropCards();
        if (_body == Body::error)
            _errorText->setText(state.error());
    }
    // Switched last, so the page comes up already filled for this state.
    _stack->setCurrentWidget(page);
}

// Removes cards and headings when the list gives way to another body. The next list then starts
// with new cards, so nothing typed or shown on an old one carries over.
void HomeScreen::_dropCards()
{
    // Before the cards are deleted, since the meters reach cards through _card.
    _meters.drop(tr("the device list is being read again"));
    for (DeviceCard *card : _cards)
        delete card;
    _cards.clear();
    qDeleteAll(_headers);
    _headers.clear();
}

// Fits the page to the state: orders the devices, reuses or makes cards, sets each card's marks,
// then lays everything out again kind by kind. It runs for each new state with devices and also
// when the preferred order changes, so it must give the same page when run twice on one state.
void HomeScreen::_drawDevices(const DeviceListState &state)
{
    const QList<AudioDevice> devices = state.shown();
    QList<AudioDevice> ordered;
    // Counts the outputs, which come first in `ordered`. An input M and the outputs S and H,
    // listed as M, S, H, become S, H, M with outputs = 2: cards 0 and 1 are outputs, card 2 is an
    // input.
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
    // Deleting a layout item leaves its widget alive, so the cards and sections survive the
    // emptying above and are added again below. Headings aren't reused; they are made anew with
    // their counts.
    qDeleteAll(_headers);
    _headers.clear();
    // Surplus cards go from the end, whichever device left. If the first of four does, the fourth
    // card is deleted and the other three each take the next device.
    while (qsizetype(_cards.size()) > ordered.size()) {
        delete _cards.back();
        _cards.pop_back();
    }
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (i < qsizetype(_cards.size())) {
            // The card may now show another device than before. That is why the handlers connected
            // below take the id from the signal instead of keeping the one the card was made with.
            _cards[size_t(i)]->setDevice(ordered[i]);
            continue;
        }
        auto *card = new DeviceCard(ordered[i], _devices.capabilities());
        connect(card, &DeviceCard::renameRequested, this, &HomeScreen::_rename);
        connect(card, &DeviceCard::clearRequested, this, [this](const QString &id) { _clear(id); });
        connect(card, &DeviceCard::makeDefaultRequested, this, [this](const QString &id) { _makeDefault(id); });
        connect(card, &DeviceCard::testSoundRequested, this, [this](const QString &id) { _playTestSound(id); });
        connect(card, &DeviceCard::levelRequested, &_meters, &LevelMeters::request);
        connect(card, &DeviceCard::copyCommandRequested, this, &HomeScreen::_copySwitchCommand);
        connect(card, &DeviceCard::hideRequested, this, [this](const QString &id) { _setHidden(id, true); });
        // The card itself is captured, not its device's type, so the type is the one it shows when
        // pressed. It is the sender of this signal, so it exists whenever the handler runs.
        connect(card, &DeviceCard::addToOrderRequested, this, [this, card](const QString &id) {
            if (_order)
                _changeOrder(_order->add(id, card->device().type()));
        });
        _cards.push_back(card);
    }
    // Among all connected devices, hidden ones too: a hidden twin still shares the name.
    const QHash<QString, QString> twins = DeviceTwins::details(state.devices());
    for (DeviceCard *card : _cards) {
        // These marks belong to the device, not the card, so they are set again for each card,
        // reused ones too. A device without a twin gets an empty detail, which clears one left by
        // the card's last device.
        card->setTwinDetail(twins.value(card->device().id()));
        card->setPlaying(_playing.contains(card->device().id()));
        // Offered when there is an order to add to, the system lets defaults be set, and the
        // device isn't in its kind's order yet.
        card->setOrderOffered(_order && _devices.capabilities().defaults &&
                              !_order->contains(card->device().id(), card->device().type()));
    }

    // Each kind: its heading, its cards, the named ones not connected now,
    // and at its foot the ones the user hid, to show again.
    QList<AudioDevice> hiddenDevices = state.shown(true);
    // Collects the widgets from top to bottom as they are laid out; the reading order and the Tab
    // order are both set from it at the end.
    QList<QWidget *> reading;
    // Runs on across both kinds: after two outputs it stands at 2, where the inputs' cards begin.
    qsizetype next = 0;
    for (const AudioDeviceType type : {AudioDeviceType::output, AudioDeviceType::input}) {
        const bool output = type == AudioDeviceType::output;
        const qsizetype count = output ? outputs : ordered.size() - outputs;
        QList<DeviceSection::Row> away;
        for (const AwayDevice &d : state.away())
            if (d.type == type)
                away << DeviceSection::Row{d.id, d.customName, awayDetails(d, QDateTime::currentDateTime())};
        QList<DeviceSection::Row> hidden;
        for (const AudioDevice &d : hiddenDevices)
            if (d.type() == type)
                hidden << DeviceSection::Row{d.id(), d.displayName(),
                                             d.isRenamed() ? tr("System: %1").arg(d.systemName())
                                                           : tr("ID: %1").arg(d.id())};
        // References to the member pointers, so the code below serves both kinds, and setting one
        // to null after a delete clears the member itself.
        DeviceSection *&awaySection = output ? _awayOutputs : _awayInputs;
        DeviceSection *&hiddenSection = output ? _hiddenOutputs : _hiddenInputs;
        // A kind with no card, no away device and no hidden one gets no heading. Any one of the
        // three brings the heading back, if need be with a count of 0.
        if (count == 0 && away.isEmpty() && hidden.isEmpty()) {
            delete awaySection;
            awaySection = nullptr;
            delete hiddenSection;
            hiddenSection = nullptr;
            continue;
        }
        _headers << new SectionHeader(
            output ? Icon::speaker : Icon::mic,
            (output ? tr("Output Devices (%1)") : tr("Input Devices (%1)")).arg(QLocale().toString(count)));
        _listLayout->addWidget(_headers.last());
        reading << _headers.last();
        for (qsizetype i = 0; i < count; ++i, ++next) {
            _listLayout->addWidget(_cards[size_t(next)]);
            reading << _cards[size_t(next)];
        }
        _drawOrder(type, state, reading);
        if (away.isEmpty()) {
            delete awaySection;
            awaySection = nullptr;
        } else {
            // A section already there is kept, so a redraw leaves it as open or closed as the user
            // has it. The stored setting decides only for a new one.
            if (!awaySection) {
                awaySection = new DeviceSection(tr("Forget"), true);
                awaySection->setExpanded(_settings.state()->notConnectedOpen());
                connect(awaySection, &DeviceSection::actionRequested, this, &HomeScreen::_confirmForget);
                connect(awaySection, &DeviceSection::expandedChanged, this, [this](bool open) {
                    // One setting serves both kinds: opening either section opens the other too,
                    // and the value stored is the one a new section starts with.
                    for (DeviceSection *s : {_awayOutputs, _awayInputs})
                        if (s)
                            s->setExpanded(open);
                    startLogged(_settings.setNotConnectedOpen(open), _log, Source,
                                QStringLiteral("Saving the Not connected section's state failed"));
                });
            }
            awaySection->setTitle(tr("Not connected (%1)").arg(QLocale().toString(away.size())));
            awaySection->setRows(away);
            _listLayout->addWidget(awaySection);
            reading << awaySection;
        }
        if (hidden.isEmpty()) {
            // Deleted as soon as its last device is shown again; the next device hidden makes a
            // new section.
            delete hiddenSection;
            hiddenSection = nullptr;
        } else {
            if (!hiddenSection) {
                hiddenSection = new DeviceSection(tr("Show"), false);
                hiddenSection->setIcon(output ? Icon::speaker : Icon::mic,
                                       output ? tr("Output devices") : tr("Input devices"));
                connect(hiddenSection, &DeviceSection::actionRequested, this,
                        [this](const QString &id) { _setHidden(id, false); });
            }
            hiddenSection->setTitle(tr("Hidden (%1)").arg(QLocale().toString(hidden.size())));
            hiddenSection->setRows(hidden);
            _listLayout->addWidget(hiddenSection);
            reading << hiddenSection;
        }
    }
    // Takes the height left over, so a short list stays at the top instead of spreading out. It is
    // a layout item like the others, taken out at the start of the next pass.
    _listLayout->addStretch();
    // Screen readers read children in the order they were made; headers are
    // made anew here and would come after the cards.
    for (QWidget *w : reading)
        w->raise();
    // Called once the cards have their devices for this state, as the meters look cards up by
    // device id and a card may have changed its device above.
    _meters.followCards();
    // Cards made after the window was built would come last in the Tab
    // order, after a bottom bar: put them in reading order, after Refresh.
    QWidget *previous = _refresh;
    for (QWidget *w : reading) {
        // Stays empty for a heading, which takes no focus; the chain then runs straight from the
        // widgets before it to those after it.
        QList<QWidget *> order;
        if (auto *card = qobject_cast<DeviceCard *>(w))
            order = card->focusOrder();
        else if (auto *preferred = qobject_cast<PreferredOrderSection *>(w))
            order = preferred->focusOrder();
        else if (auto *section = qobject_cast<DeviceSection *>(w))
            order = section->focusOrder();
        for (QWidget *f : order) {
            // Each call puts one field behind the one before, so the chain holds only if the
            // fields come in order and `previous` moves along with them.
            QWidget::setTabOrder(previous, f);
            previous = f;
        }
    }
}

// The page works without an order: until this is called _order is null, no order section is drawn
// and no card offers to add to one. The order is kept by address and must outlive the page.
void HomeScreen::setPreferredOrder(PreferredOrder &order)
{
    _order = &order;
    // With another body shown there is no list to redraw, and the change isn't lost: the next
    // state with devices draws the order as it is then.
    const auto redraw = [this] {
        if (_body == Body::devices && _devices.state()->isData())
            _drawDevices(*_devices.state());
    };
    connect(&order, &PreferredOrder::changed, this, redraw);
    connect(&order, &PreferredOrder::announcingChanged, this, redraw);
    redraw();
}

// The kind's order after its cards: its user's names, the system's beneath.
void HomeScreen::_drawOrder(AudioDeviceType type, const DeviceListState &state, QList<QWidget *> &reading)
{
    PreferredOrderSection *&section = type == AudioDeviceType::output ? _orderOutputs : _orderInputs;
    // With no order set, or none for this kind, the list is empty and a section from an earlier
    // draw is removed.
    const QList<PreferredOrder::Entry> entries = _order ? _order->entries(type, state) : QList<PreferredOrder::Entry>();
    if (entries.isEmpty()) {
        delete section;
        section = nullptr;
        return;
    }
    if (!section) {
        section = new PreferredOrderSection;
        // The kind can be captured here, unlike on the cards: a section serves the same kind for
        // as long as it exists. The connections are made once, with the section, not on each draw.
        connect(section, &PreferredOrderSection::moveRequested, this, [this, type](const QString &id, int by) {
            if (_order)
                _changeOrder(_order->move(id, type, by));
        });
        connect(section, &PreferredOrderSection::removeRequested, this, [this, type](const QString &id) {
            if (_order)
                _changeOrder(_order->remove(id, type));
        });
        connect(section, &PreferredOrderSection::announceToggled, this, [this](bool on) {
            if (_order)
                _changeOrder(_order->setAnnouncesSwitches(on));
        });
    }
    QList<PreferredOrderSection::Row> rows;
    for (const PreferredOrder::Entry &e : entries) {
        // Without a system name the id stands in. A present default device reads "System: USB
        // Audio · Default".
        QString details = e.systemName.isEmpty() ? tr("ID: %1").arg(e.id) : tr("System: %1").arg(e.systemName);
        // Being away is tested first, so an absent device is told as not connected and not as the
        // default.
        if (!e.present)
            details = tr("%1 · Not connected", "a device's details, then that it is away").arg(details);
        else if (e.isDefault)
            details = tr("%1 · Default", "a device's details, then that it is the default").arg(details);
        rows << PreferredOrderSection::Row{e.id, e.name, details};
    }
    section->setTitle(tr("Preferred Order (%1)").arg(QLocale().toString(entries.size())));
    // One switch for both kinds: in the first section on the page.
    const bool first = type == AudioDeviceType::output || !_orderOutputs;
    // Outputs are drawn before inputs, so _orderOutputs is already settled when the inputs' turn
    // comes: the inputs' section carries the switch only if there is no outputs' one. _order can't
    // be null here, since without it there are no entries and the method has returned.
    section->setAnnounceSwitch(first, _order->announcesSwitches());
    section->setRows(rows);
    _listLayout->addWidget(section);
    reading << section;
}

// Shared by adding, moving, removing and the announce switch: waits for the change and tells of a
// failure. Success needs no message, because the order's own signals redraw the list.
QCoro::Task<> HomeScreen::_changeOrder(QCoro::Task<Result<>> change)
{
    QPointer<HomeScreen> self(this);
    const Result<> done = co_await std::move(change);
    if (self && !done)
        _tell(tr("The preferred order was not saved: %1").arg(done.error()), true);
}

QString HomeScreen::awayDetails(const AwayDevice &device, const QDateTime &now)
{
    const QString text =
        device.systemName.isEmpty() ? tr("ID: %1").arg(device.id) : tr("System: %1").arg(device.systemName);
    // Zero or less means no time was recorded; the name or id is then all there is to tell.
    if (device.lastSeen <= 0)
        return text;
    const QDate seen = QDateTime::fromMSecsSinceEpoch(device.lastSeen).toLocalTime().date();
    // Counts calendar days in local time, not spans of 24 hours: a device seen at 23:50 and looked
    // at 20 minutes later was "last seen yesterday". 7 days still reads as a number of days, 8
    // gives the date. A time ahead of the clock gives a negative count and reads as today.
    const qint64 days = seen.daysTo(now.date());
    QString when;
    if (days <= 0)
        when = tr("Last seen today");
    else if (days == 1)
        when = tr("Last seen yesterday");
    else if (days <= 7)
        when = tr("Last seen %n day(s) ago", nullptr, int(days));
    else
        // The pattern is the language's own (day before month, or after);
        // the month's name is the locale's.
        when = tr("Last seen %1", "%1: a date").arg(QLocale().toString(seen, tr("d MMMM yyyy", "date pattern")));
    return tr("%1 \u00b7 %2", "a device's details, then when it was last seen").arg(text, when);
}

void HomeScreen::_confirmForget(const QString &deviceId)
{
    // The id is shown if the device is no longer among the away ones, for instance because it was
    // connected just before the press.
    QString name = deviceId;
    for (const AwayDevice &d : _devices.state()->away())
        if (d.id == deviceId)
            name = d.customName;
    OverlayDialog::confirm(this, QStringLiteral("forgetDialog"), tr("Forget \u201c%1\u201d?").arg(name),
                           tr("Its custom name and what Sonalyn remembers of it will be removed."), tr("Forget"),
                           QStringLiteral("forget"), [self = QPointer<HomeScreen>(this), deviceId, name] {
                               if (self)
                                   self->_forget(deviceId, name);
                           });
}

// Takes the id and name by value, as the caller's strings may be gone by the time the memory
// answers. On success the memory hands back what it removed, and the Undo needs it.
QCoro::Task<> HomeScreen::_forget(QString deviceId, QString name)
{
    QPointer<HomeScreen> self(this);
    Result<DeviceMemory::Forgotten> forgotten = co_await _memory.forget(deviceId);
    if (!self)
        co_return;
    if (!forgotten) {
        _tell(tr("%1 was not forgotten: %2").arg(name, forgotten.error()), true);
        co_return;
    }
    MessageBar::Options options;
    options.actionLabel = tr("Undo");
    options.duration = std::chrono::seconds(8);
    // The removed data lives in this handler alone, so once the message bar drops it the device
    // can't be brought back from here. The page may have closed by then, hence the test of `self`.
    options.onAction = [self, what = std::move(forgotten).value(), name] {
        if (self)
            self->_undoForget(what, name);
    };
    MessageBar::show(this, tr("Forgot \u201c%1\u201d.").arg(name), options);
}

// Quiet on success; a failure is told with the name the device had when it was forgotten.
QCoro::Task<> HomeScreen::_undoForget(DeviceMemory::Forgotten forgotten, QString name)
{
    QPointer<HomeScreen> self(this);
    const Result<> restored = co_await _memory.restore(std::move(forgotten));
    if (self && !restored)
        _tell(tr("%1 could not be brought back: %2").arg(name, restored.error()), true);
}

QCoro::Task<> HomeScreen::_setHidden(QString deviceId, bool hidden)
{
    QPointer<HomeScreen> self(this);
    // Read before the wait: afterwards the card may already be gone, and the messages below still
    // need the name.
    const QString name = _shownName(deviceId);
    // Once the card has gone, the focus goes to the next card's name field
    // (the last card's to the one before), never to whatever button comes
    // under the pointer where the Hide was.
    QString next;
    if (hidden)
        for (size_t i = 0; i < _cards.size(); ++i)
            if (_cards[i]->device().id() == deviceId) {
                // Of cards A, B, C, hiding B leads to C and hiding C to B. Hiding the only card
                // leaves `next` empty, so no card is found and the focus isn't moved. The
                // neighbour may be of the other kind, since all cards are in one list.
                if (i + 1 < _cards.size())
                    next = _cards[i + 1]->device().id();
                else if (i > 0)
                    next = _cards[i - 1]->device().id();
            }
    const Result<> stored = co_await _memory.setHidden(deviceId, hidden);
    if (!self)
        co_return;
    if (!stored) {
        _tell((hidden ? tr("%1 was not hidden: %2") : tr("%1 was not shown again: %2")).arg(name, stored.error()),
              true);
        co_return;
    }
    // Shown again, the card is back in its place in the list, with the focus.
    _focusName(_card(hidden ? next : deviceId));
    // Showing a device again offers no Undo; its card has the Hide action. The Undo below comes
    // back through this method with false and ends here.
    if (!hidden)
        co_return;
    MessageBar::Options options;
    options.actionLabel = tr("Undo");
    options.duration = std::chrono::seconds(8);
    options.onAction = [self, deviceId] {
        if (self)
            self->_setHidden(deviceId, false);
    };
    MessageBar::show(this, tr("Hid \u201c%1\u201d.").arg(name), options);
}

// Passes the name on as typed and acts only on failure. The name shown until now is read before
// the rename starts, for the message.
void HomeScreen::_rename(const QString &deviceId, const QString &name)
{
    // The card keeps the name it had: the bar says why.
    startLogged(_memory.renameDevice(deviceId, name), _log, Source,
                QStringLiteral("Renaming ") + deviceId + QStringLiteral(" failed"),
                [self = QPointer<HomeScreen>(this), deviceId, shown = _shownName(deviceId),
                 name = name.trimmed()](const QString &error) {
                    if (!self)
                        return;
                    // Looked up again, because by now the device may have no card, or a different
                    // one. The message is shown either way.
                    if (DeviceCard *card = self->_card(deviceId))
                        card->refuseName(name);
                    self->_tell(tr("The name \"%1\" for %2 was not saved: %3").arg(name, shown, error), true);
                });
}

QCoro::Task<> HomeScreen::_clear(QString deviceId)
{
    QPointer<HomeScreen> self(this);
    const QString shown = _shownName(deviceId);
    // What the clear replaces, for its Undo.
    const Result<KnownDevices> known = _memory.known();
    // Has to be read before the clear, which removes it. If the known names can't be read, the
    // name is still cleared, but there is nothing to bring back and so no Undo is offered.
    const std::optional<QString> before = known ? known.value().names.value(deviceId) : std::nullopt;
    const Result<> cleared = co_await _memory.clearName(deviceId);
    if (!self)
        co_return;
    if (!cleared) {
        // The log gets the device's id, the message bar its shown name.
        _log.error(Source, QStringLiteral("Clearing the custom name of ") + deviceId + QStringLiteral(" failed"),
                   cleared.error());
        _tell(tr("The custom name of %1 was not cleared: %2").arg(shown, cleared.error()), true);
        co_return;
    }
    if (!before)
        co_return;
    MessageBar::Options options;
    options.actionLabel = tr("Undo");
    options.duration = std::chrono::seconds(8);
    options.onAction = [self, deviceId, name = *before] {
        if (self)
            self->_undoClear(deviceId, name);
    };
    MessageBar::show(this, tr("Cleared the name \u201c%1\u201d.").arg(*before), options);
}

// The name goes back as a rename, so it is refused if another device of
// the kind took it in the meantime.
QCoro::Task<> HomeScreen::_undoClear(QString deviceId, QString name)
{
    QPointer<HomeScreen> self(this);
    const Result<> restored = co_await _memory.renameDevice(deviceId, name);
    if (!self)
        co_return;
    if (!restored) {
        _tell(tr("The name \u201c%1\u201d could not be brought back: %2").arg(name, restored.error()), true);
        co_return;
    }
    // Puts the user back at the field whose name has just returned; does nothing if the device has
    // no card now.
    _focusName(_card(deviceId));
}

// Null when no card shows the device: it is hidden, away or gone. Don't keep the pointer across a
// wait, because a redraw can delete the card or give it another device.
DeviceCard *HomeScreen::_card(const QString &deviceId) const
{
    for (DeviceCard *card : _cards)
        if (card->device().id() == deviceId)
            return card;
    return nullptr;
}

// Tries the card, then the connected devices, then falls back to the id itself, so messages have
// something to call the device by.
QString HomeScreen::_shownName(const QString &deviceId) const
{
    if (const DeviceCard *card = _card(deviceId))
        return card->device().displayName();
    // A hidden device has no card.
    if (_devices.state()->isData())
        for (const AudioDevice &device : _devices.state()->devices())
            if (device.id() == deviceId)
                return device.displayName();
    return deviceId;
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
    // The lookup gets the full device list as well as this device, hidden ones included, not just
    // those with cards.
    const QString command = DeviceLookup::switchCommand(card->device(), _devices.state()->devices());
    QGuiApplication::clipboard()->setText(command);
    _tell(tr("Copied: %1").arg(command), false);
}

// Only a failure is told. The name is taken before the wait, while the device is still sure to be
// the one pressed.
QCoro::Task<> HomeScreen::_makeDefault(QString deviceId)
{
    QPointer<HomeScreen> self(this);
    const QString name = _shownName(deviceId);
    const Result<> made = co_await _devices.makeDefault(deviceId);
    if (self && !made)
        _tell(tr("Could not make %1 the default: %2").arg(name, made.error()), true);
}

QCoro::Task<> HomeScreen::_playTestSound(QString deviceId)
{
    QPointer<HomeScreen> self(this);
    const QString name = _shownName(deviceId);
    // A count, not a flag, as sounds on one device can overlap: two starts give 2, the first to
    // end leaves 1 and the card goes on showing play, the second brings it to 0.
    ++_playing[deviceId];
    if (DeviceCard *card = _card(deviceId))
        card->setPlaying(true);
    const Result<> played = co_await _devices.playTestSound(deviceId);
    if (!self)
        co_return;
    // Played again meanwhile (from the command line): it plays on.
    if (--_playing[deviceId] == 0) {
        // The entry is removed, not left at 0, because _drawDevices asks contains() to decide
        // whether a card shows as playing.
        _playing.remove(deviceId);
        // The card may show another device by now, or none: found again by id.
        if (DeviceCard *card = _card(deviceId))
            card->setPlaying(false);
    }
    if (!played)
        _tell(tr("Could not play the test sound on %1: %2").arg(name, played.error()), true);
}
