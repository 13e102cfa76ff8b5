/*
 * Builds the settings page once, in the constructor, and afterwards keeps its controls in step
 * with state held elsewhere. A change of theme, scale or switch goes to a setter of
 * ThemePreferences or SettingsNotifier; the notifiers' stateChanged then brings the new state back
 * through _showAppearance() and _showBehaviour(), which write it into the controls. A failed save
 * comes back separately and ends in a message bar. Names take another path: export and import run
 * between the file chooser, NamesTransfer and the device memory, and an import is applied only
 * after its preview is accepted. The coroutines may outlive the page, so they check a QPointer
 * after each wait.
 */
#include "ui/screens/SettingsScreen.h"

#include "core/logging/LogService.h"
#include "core/logging/LoggedTask.h"
#include "core/theme/ThemeNotifier.h"
#include "core/theme/ThemePreferences.h"
#include "platform/FileChooser.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "providers/SettingsNotifier.h"
#include "services/UpdateService.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ImportPreviewDialog.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/OverlayDialog.h"
#include "ui/widgets/PageParts.h"
#include "ui/widgets/SectionHeader.h"
#include "ui/widgets/SegmentButton.h"
#include "ui/widgets/SwitchRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The source given with each log line from this page, also those startLogged() writes for a failed
// save.
const QString Source = QStringLiteral("SettingsScreen");

// Comes back without a parent: it belongs to the caller until a layout on the page takes it in.
QLabel *label(const QString &text, ColorRole color, bool semibold = false, bool wraps = false)
{
    auto *l = new QLabel(text);
    l->setWordWrap(wraps);
    Keld::setColorRole(l, color);
    if (semibold)
        Keld::setWeight(l, Keld::Weight::semibold);
    return l;
}

QFrame *divider()
{
    auto *line = new QFrame;
    Keld::setComponent(line, Keld::Component::divider);
    line->setFixedHeight(1);
    return line;
}

// Like label(), it has no parent yet. The icon and the click handler are left to the caller, as
// they differ per button.
QPushButton *outlinedButton(const QString &text, Keld::Tone tone)
{
    auto *button = new QPushButton(text);
    Keld::setComponent(button, Keld::Component::outlinedButton);
    Keld::setTone(button, tone);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The connections below hold `appearance`, `settings` and `log` by reference, so these must
// outlive the page, as must the objects kept as members. `devices` is read only while the page is
// built.
SettingsScreen::SettingsScreen(ThemeNotifier &theme, ThemePreferences &appearance, SettingsNotifier &settings,
                               AudioDevicesNotifier &devices, UpdateService &updates, LogService &log, NamesFiles names,
                               QWidget *parent)
    : QWidget(parent)
    , _themeNotifier(theme)
    , _settings(settings)
    , _updates(updates)
    , _log(log)
    , _names(names)
{
    QVBoxLayout *layout = PageParts::scrollingColumn(this);
    layout->addLayout(PageParts::header(Icon::settings, tr("Settings")));

    // Appearance.
    layout->addWidget(new SectionHeader(Icon::palette, tr("Appearance"), 18));
    // Left unset here: card() returns the frame to place and points this at the layout to fill.
    // The other cards below work the same way.
    QVBoxLayout *appearanceCard;
    layout->addWidget(PageParts::card(appearanceCard));
    QLabel *themeLabel = label(tr("Theme"), ColorRole::text, true);
    appearanceCard->addWidget(themeLabel);
    _theme = new QComboBox;
    _theme->setAccessibleName(tr("Theme"));
    // Where a combo box is heard by its value (Linux), the label names it.
    themeLabel->setBuddy(_theme);
    // The id travels as item data beside the visible name. It is what gets stored and what
    // findData() looks up later, so the text shown can change without breaking the choice.
    for (const ThemeFamily &family : themeFamilies)
        _theme->addItem(family.name(), QString(family.id()));
    // activated comes from the user's choice alone, not from setCurrentIndex(), so showing a theme
    // does not set it again.
    connect(_theme, &QComboBox::activated, this,
            [this, &appearance](int index) { appearance.setFamily(_theme->itemData(index).toString()); });
    appearanceCard->addWidget(_theme);
    appearanceCard->addWidget(label(tr("Variant"), ColorRole::text, true));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    _variant = new QButtonGroup(this);
    _variant->setExclusive(true); // one segment is always selected
    // The order matters: a row's position becomes its button id, which is cast to ThemeVariant on
    // a click and looked up from the variant in _showAppearance(). Rows must therefore follow the
    // enum's values. The texts are only marked for translation here; tr() in the loop translates
    // them.
    const std::pair<const char *, Icon> variants[] = {{QT_TR_NOOP("Dark"), Icon::darkMode},
                                                      {QT_TR_NOOP("Light"), Icon::lightMode},
                                                      {QT_TR_NOOP("Hi-Con"), Icon::contrast}};
    for (int i = 0; i < 3; ++i) {
        auto *segment = new SegmentButton(tr(variants[i].first));
        segment->setIcon(Icons::icon(variants[i].second, ColorRole::text));
        Keld::setComponent(segment, Keld::Component::segment);
        _variant->addButton(segment, i);
        segments->addWidget(segment);
    }
    // idClicked follows a click, not setChecked(), so _showAppearance() can select a segment
    // without setting the variant again.
    connect(_variant, &QButtonGroup::idClicked, this,
            [&appearance](int id) { appearance.setVariant(ThemeVariant(id)); });
    segments->addStretch();
    appearanceCard->addLayout(segments);
    auto *scaleRow = new QHBoxLayout;
    QLabel *scaleTitle = label(tr("UI Scale"), ColorRole::text, true);
    scaleRow->addWidget(scaleTitle);
    scaleRow->addStretch();
    _scaleLabel = label(QString(), ColorRole::muted);
    scaleRow->addWidget(_scaleLabel);
    appearanceCard->addLayout(scaleRow);
    _scale = new QSlider(Qt::Horizontal);
    // The slider counts whole steps, and the scale is 0.5 + position * 0.05: position 0 gives 0.5,
    // 10 gives 1.0 and 30 gives 2.0. sliderPosition() is the inverse, so the two formulas and
    // ScaleSteps must change together.
    _scale->setRange(0, ScaleSteps);
    _scale->setPageStep(1);
    _scale->setAccessibleName(tr("UI Scale"));
    scaleTitle->setBuddy(_scale);
    // Every value the slider reports is applied and stored, also mid-drag.
    connect(_scale, &QSlider::valueChanged, this,
            [&appearance](int position) { appearance.setUiScale(0.5 + position * 0.05); });
    appearanceCard->addWidget(_scale);
    // The font's name is filled in with arg(), so it stays out of the text to translate.
    _dyslexia = new SwitchRow(tr("Dyslexia-Friendly Font"), tr("Use %1").arg(QStringLiteral("Atkinson Hyperlegible")));
    connect(_dyslexia, &SwitchRow::toggleRequested, this, [&appearance](bool on) { appearance.setDyslexiaFont(on); });
    appearanceCard->addWidget(_dyslexia);

    // Behavior.
    layout->addWidget(new SectionHeader(Icon::tune, tr("Behavior"), 18));
    QVBoxLayout *behaviour;
    layout->addWidget(PageParts::card(behaviour));
    _runAtStartup = new SwitchRow(tr("Run at Startup"), tr("Launch Sonalyn when you log in"));
    behaviour->addWidget(_runAtStartup);
    behaviour->addWidget(divider());
    _minimizeToTray = new SwitchRow(tr("Minimize to Tray"), tr("Hide to system tray instead of closing"));
    behaviour->addWidget(_minimizeToTray);
    // Asked once, while the page is built: the note does not come or go later. The command's title
    // is looked up in the DeviceCard context, so the note quotes it in the translation registered
    // for that context.
    if (devices.capabilities().defaults) {
        behaviour->addWidget(divider());
        // Where a desktop's own shortcut settings come in (no program may grab a key on Wayland).
        auto *shortcuts =
            label(tr("Keyboard shortcuts: \u201c%1\u201d on a device's card gives the command to paste into your "
                     "desktop's shortcut settings.")
                      .arg(QCoreApplication::translate("DeviceCard", "Copy Switch Command")),
                  ColorRole::muted);
        Keld::setTextSize(shortcuts, 12);
        shortcuts->setWordWrap(true);
        behaviour->addWidget(shortcuts);
    }

    // Updates.
    layout->addWidget(new SectionHeader(Icon::systemUpdate, tr("Updates"), 18));
    QVBoxLayout *updatesCard;
    layout->addWidget(PageParts::card(updatesCard));
    _autoUpdate = new SwitchRow(tr("Auto-Check for Updates"), tr("Check for new versions on launch"));
    updatesCard->addWidget(_autoUpdate);
    updatesCard->addWidget(divider());
    _check = outlinedButton(tr("Check for Updates"), Keld::Tone::accent);
    _check->setIcon(Icons::icon(Icon::refresh, ColorRole::accent));
    // The returned task is dropped, but the coroutine runs on without it; that is why it has to
    // watch for the page's end by itself.
    connect(_check, &QPushButton::clicked, this, [this] { _manualUpdateCheck(); });
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(_check);
    checkRow->addStretch();
    updatesCard->addLayout(checkRow);

    // A write that fails is logged (in English, the switch's English title),
    // and told here: the switch shows the old value.
    auto save = [this, &log](QCoro::Task<Result<>> task, const char *what) {
        // `what` serves twice: as it stands for the log, and through tr() for the user. It is kept
        // as a bare pointer until the task ends, so it must be a string literal. The page may be
        // gone by then, hence the QPointer.
        startLogged(std::move(task), log, Source, QStringLiteral("Saving %1 failed").arg(QLatin1String(what)),
                    [self = QPointer<SettingsScreen>(this), what](const QString &error) {
                        if (self)
                            self->_tellNotSaved(tr(what), error);
                    });
    };
    // The appearance setters hand back no task to watch here; their failures arrive by this signal
    // instead, without saying which setting it was.
    connect(&appearance, &ThemePreferences::saveFailed, this,
            [this](const QString &error) { _tellNotSaved(tr("The appearance"), error); });
    // `save` is a local of the constructor, so each connection takes its own copy of it.
    connect(_runAtStartup, &SwitchRow::toggleRequested, this,
            [&settings, save](bool on) { save(settings.setRunAtStartup(on), QT_TR_NOOP("Run at Startup")); });
    connect(_minimizeToTray, &SwitchRow::toggleRequested, this,
            [&settings, save](bool on) { save(settings.setMinimizeToTray(on), QT_TR_NOOP("Minimize to Tray")); });
    connect(_autoUpdate, &SwitchRow::toggleRequested, this,
            [&settings, save](bool on) { save(settings.setAutoUpdate(on), QT_TR_NOOP("Auto-Check for Updates")); });

    // Data.
    layout->addWidget(new SectionHeader(Icon::storage, tr("Data"), 18));
    QVBoxLayout *dataCard;
    layout->addWidget(PageParts::card(dataCard));
    dataCard->addWidget(label(tr("Clear all custom device names"), ColorRole::text, false, true));
    auto *warning =
        label(tr("This will remove all your custom names. Devices will revert to system names."), ColorRole::muted);
    Keld::setTextSize(warning, 12);
    warning->setWordWrap(true);
    dataCard->addWidget(warning);
    _clearAll = outlinedButton(tr("Clear All Names"), Keld::Tone::danger);
    _clearAll->setIcon(Icons::icon(Icon::deleteForever, ColorRole::danger));
    connect(_clearAll, &QPushButton::clicked, this, [this] { _confirmClearAll(); });
    auto *clearRow = new QHBoxLayout;
    clearRow->addWidget(_clearAll);
    clearRow->addStretch();
    dataCard->addLayout(clearRow);
    dataCard->addWidget(divider());
    dataCard->addWidget(label(tr("Move your names to another computer"), ColorRole::text, false, true));
    auto *transferNote = label(tr("A file of your custom names and what is remembered of each device. "
                                  "An import shows what it will change before it changes anything."),
                               ColorRole::muted);
    Keld::setTextSize(transferNote, 12);
    transferNote->setWordWrap(true);
    dataCard->addWidget(transferNote);
    _export = outlinedButton(tr("Export Names\u2026"), Keld::Tone::accent);
    _export->setAccessibleName(_export->text());
    connect(_export, &QPushButton::clicked, this, &SettingsScreen::_exportNames);
    _import = outlinedButton(tr("Import Names\u2026"), Keld::Tone::accent);
    _import->setAccessibleName(_import->text());
    connect(_import, &QPushButton::clicked, this, &SettingsScreen::_importNames);
    auto *transferRow = new FlowLayout(6); // one under the other at a large text scale
    transferRow->addWidget(_export);
    transferRow->addWidget(_import);
    dataCard->addLayout(transferRow);
    layout->addStretch();

    // From here on the notifiers drive the controls. The two direct calls below fill them the
    // first time, as no change has been signalled yet. All this must stay at the end: both methods
    // use control pointers that are unset until the code above has run.
    connect(&_themeNotifier, &StateNotifier::stateChanged, this, &SettingsScreen::_showAppearance);
    connect(&_settings, &StateNotifier::stateChanged, this, &SettingsScreen::_showBehaviour);
    _showAppearance();
    _showBehaviour();
}

// Null for a position without a segment, that is, outside 0 to 2.
QPushButton *SettingsScreen::variantButton(int position) const
{
    return qobject_cast<QPushButton *>(_variant->button(position));
}

// Rounding is needed because 1.15 * 100 comes out just below 115 in floating point; a plain cast
// would show 114.
QString SettingsScreen::percentText(double scale)
{
    // The locale's digits and its way with the sign ("150 %" in German).
    return tr("%1%", "a percentage").arg(QLocale().toString(int(std::lround(scale * 100))));
}

// Examples: 3.0 is held to 2.0 and gives 30, 0.2 gives 0, and 1.12 lies between two steps (12.4)
// and gives 12. NaN and the infinities count as 1.0 and give 10; they are caught first because
// clamp() would let NaN through to the rounding.
int SettingsScreen::sliderPosition(double scale)
{
    // A stored scale outside the slider's range shows at its nearest end.
    const double clamped = std::isfinite(scale) ? std::clamp(scale, 0.5, 2.0) : 1.0;
    // 1.15 works out just below 13 here, so truncating would put the slider one step too low.
    return int(std::lround((clamped - 0.5) / 0.05));
}

void SettingsScreen::_showAppearance()
{
    const ThemeState &state = *_themeNotifier.state();
    // Showing a value is not choosing it: nothing is stored from here.
    const QSignalBlocker themeBlock(_theme), scaleBlock(_scale);
    _theme->setCurrentIndex(_theme->findData(state.familyId())); // -1: no entry selected
    // The group is exclusive, so checking one segment releases the one before it.
    _variant->button(int(state.variant()))->setChecked(true);
    // With its signals on, the slider would send its own rounded value back: a stored 1.12 sits at
    // position 12 and would be replaced by 1.10.
    _scale->setValue(sliderPosition(state.uiScale()));
    // Taken from the state and not from the slider, so a scale between two steps is shown as it
    // is: 112% for 1.12.
    _scaleLabel->setText(percentText(state.uiScale()));
    _dyslexia->setOn(state.dyslexiaFont());
}

void SettingsScreen::_showBehaviour()
{
    const AppSettings &settings = *_settings.state();
    _runAtStartup->setOn(settings.runAtStartup());
    _minimizeToTray->setOn(settings.minimizeToTray());
    _autoUpdate->setOn(settings.autoUpdate());
}

// Adds the "latest version" bar when checkAndPrompt() answers false; when it answers true, nothing
// more is shown from here.
QCoro::Task<> SettingsScreen::_manualUpdateCheck()
{
    QPointer<SettingsScreen> self(this);
    const bool shown = co_await _updates.checkAndPrompt(this);
    // The page can be destroyed or left during the wait. `self` is tested before it is used, and a
    // hidden page shows no bar.
    if (shown || !self || !self->isVisible())
        co_return;
    MessageBar::Options options;
    options.duration = std::chrono::seconds(4);
    MessageBar::show(self, tr("You are running the latest version."), options);
}

// The callback binds the device memory itself and not the page, so it does not depend on the page
// still being there.
void SettingsScreen::_confirmClearAll()
{
    OverlayDialog::confirm(this, QStringLiteral("clearAllDialog"), tr("Clear All Custom Names?"),
                           tr("This cannot be undone. All your custom device names will be removed."), tr("Clear All"),
                           QStringLiteral("clearAll"), [&memory = _names.memory] { memory.clearAllNames(); });
}

void SettingsScreen::_tellNotSaved(const QString &what, const QString &error)
{
    // Both values go in with one arg() call: a "%1" or "%2" inside the error text is then left
    // alone and not taken for a placeholder.
    MessageBar::showFailure(this, tr("%1 was not saved: %2").arg(what, error));
}

namespace {

// Shared by the export and import dialogs. A free function has no tr() of its own, so it borrows
// the page's and with it the page's translation context.
QString namesFilter()
{
    return SettingsScreen::tr("Sonalyn names (*.json);;All files (*)");
}

// For the log, which stays in English.
QString count(int n, const char *one, const char *many)
{
    // Only 1 takes the singular: "1 name", but "0 names" and "2 names".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

void SettingsScreen::_exportNames()
{
    const QString path = _names.files.saveFileName(
        tr("Export Names"), _names.folder + QStringLiteral("/Sonalyn Names.json"), namesFilter());
    if (path.isEmpty())
        return; // cancelled
    const Result<QByteArray> bytes = _names.memory.exportNames();
    // A failure to gather the names is carried over into `written`, and no file is written then.
    // The single check below thus covers both steps.
    const Result<> written = bytes ? NamesTransfer::writeFile(path, bytes.value()) : Result<>(bytes.toError());
    if (!written) {
        _log.error(Source, QStringLiteral("Exporting the names failed: ") + written.error());
        MessageBar::showFailure(this, tr("Nothing was exported: %1").arg(written.error()));
        return;
    }
    // Reached only after a successful export. The map is copied into a local because both
    // iterators below must come from the same map.
    const CustomNamesMap stored = _names.memory.known().value().names;
    // Placeholder ids are left out of the number reported: three stored entries, one of them a
    // placeholder, count as 2.
    const int names = int(std::count_if(stored.keyBegin(), stored.keyEnd(),
                                        [](const QString &id) { return !AudioDevice::isPlaceholderId(id); }));
    _log.info(Source, QStringLiteral("Exported %1 to %2").arg(count(names, "name", "names"), path));
    // The user sees the file's name alone; the full path goes to the log. Here %n lets the
    // translation choose the plural form, unlike count().
    MessageBar::show(this, tr("Exported %n name(s) to %1.", nullptr, names).arg(QFileInfo(path).fileName()));
}

void SettingsScreen::_importNames()
{
    const QString path = _names.files.openFileName(tr("Import Names"), namesFilter());
    if (path.isEmpty())
        return;
    // Read and checked whole; the store is touched only once the plan is confirmed.
    Result<NamesTransfer::Plan> plan = Error{};
    // Reading, parsing and planning each run only if the step before succeeded. The first error
    // ends up in `plan`, so one check reports whichever step failed.
    const Result<QByteArray> bytes = NamesTransfer::readFile(path);
    if (!bytes) {
        plan = bytes.toError();
    } else {
        Result<NamesTransfer::File> file = NamesTransfer::parseImport(bytes.value());
        plan = file ? _names.memory.planImport(std::move(file).value()) : Result<NamesTransfer::Plan>(file.toError());
    }
    if (!plan) {
        _log.warn(Source, QStringLiteral("Refused to import %1: %2").arg(path, plan.error()));
        MessageBar::showFailure(this, tr("Nothing was imported: %1").arg(plan.error()));
        return;
    }
    auto *dialog = new ImportPreviewDialog(this, plan.value());
    // The handler keeps a copy of the plan, as the local one ends with this method while the
    // dialog is still open. The user's choices are read from the dialog at the moment it finishes.
    connect(dialog, &OverlayDialog::finished, this, [this, dialog, p = plan.value()](bool accepted) {
        if (accepted)
            _applyImport(p, dialog->choices());
    });
    dialog->open();
    dialog->importButton()->setFocus();
}

// Both parameters are taken by value on purpose: the coroutine keeps its own copies across the
// wait, while the caller's choices are a temporary that is gone once the handler returns.
QCoro::Task<> SettingsScreen::_applyImport(NamesTransfer::Plan plan, NamesTransfer::Choices choices)
{
    QPointer<SettingsScreen> self(this);
    // The device list follows the memory: the cards show the new names.
    const Result<NamesTransfer::Outcome> done = co_await _names.memory.importNames(plan, choices);
    // After the wait `this` may no longer exist, so nothing of the page is touched before this
    // test, not even the log reference.
    if (!self)
        co_return;
    if (!done) {
        self->_log.error(Source, QStringLiteral("Importing names failed: ") + done.error());
        MessageBar::showFailure(self, tr("Nothing was imported: %1").arg(done.error()));
        co_return;
    }
    // The bar tells the most important part only, while the log gets both numbers. With 3 names
    // and the facts of 2 devices the bar speaks of 3 names; with 0 and 2 it speaks of the 2
    // devices; with 0 and 0 it says that nothing was imported.
    const NamesTransfer::Outcome &outcome = done.value();
    QString text;
    if (outcome.names > 0)
        text = tr("Imported %n name(s).", nullptr, outcome.names);
    else if (outcome.facts > 0)
        text = tr("Imported what was remembered of %n device(s).", nullptr, outcome.facts);
    else
        text = tr("Nothing was imported: every name was already here.");
    self->_log.info(Source, QStringLiteral("Imported %1 and the facts of %2")
                                .arg(count(outcome.names, "name", "names"), count(outcome.facts, "device", "devices")));
    MessageBar::show(self, text);
}
