#include "ui/screens/SettingsScreen.h"

#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeNotifier.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/ProviderRegistry.h"
#include "providers/SettingsNotifier.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/OverlayDialog.h"
#include "ui/widgets/PageParts.h"
#include "ui/widgets/SectionHeader.h"
#include "ui/widgets/SwitchRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString Source = QStringLiteral("SettingsScreen");
const QString CurrentVersion = QStringLiteral("1.0.2");

QLabel *label(const QString &text, const char *color, bool semibold = false)
{
    auto *l = new QLabel(text);
    l->setProperty(KeldTheme::ColorProperty, QLatin1String(color));
    if (semibold)
        l->setProperty("keldWeight", QStringLiteral("semibold"));
    return l;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setProperty(KeldTheme::RoleProperty, QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

QPushButton *outlinedButton(const QString &text, const char *color)
{
    auto *button = new QPushButton(text);
    button->setProperty(KeldTheme::RoleProperty, QStringLiteral("outlined"));
    button->setProperty("keldTone", QLatin1String(color));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Writes started without waiting report their failure in the log.
QCoro::Task<> storeReported(StorageService &storage, LogService &log, QString key, BoxValue value)
{
    const Result<> r = co_await storage.setSetting(key, value);
    if (!r)
        log.error(Source, QStringLiteral("Saving the setting ") + key + QStringLiteral(" failed"), r.error());
}

QCoro::Task<> switchReported(QCoro::Task<Result<>> task, LogService &log, QString what)
{
    const Result<> r = co_await std::move(task);
    if (!r)
        log.error(Source, QStringLiteral("Saving ") + what + QStringLiteral(" failed"), r.error());
}

QCoro::Task<> clearReported(StorageService &storage, LogService &log)
{
    const Result<> r = co_await storage.clearAllCustomNames();
    if (!r)
        log.error(Source, QStringLiteral("Clearing all custom names failed"), r.error());
}

} // namespace

SettingsScreen::SettingsScreen(ProviderRegistry &registry, UpdatePrompter &prompter, QWidget *parent)
    : SettingsScreen(registry, prompter, UpdateService::Options(), parent)
{}

SettingsScreen::SettingsScreen(ProviderRegistry &registry, UpdatePrompter &prompter,
                               UpdateService::Options updateOptions, QWidget *parent)
    : QWidget(parent)
    , _registry(registry)
    , _prompter(prompter)
    , _updateOptions(std::move(updateOptions))
{
    QVBoxLayout *layout = PageParts::scrollingColumn(this);
    layout->addLayout(PageParts::header(Icon::settings, QStringLiteral("Settings")));

    // Appearance.
    layout->addWidget(new SectionHeader(Icon::palette, QStringLiteral("Appearance"), 18));
    QVBoxLayout *appearance;
    layout->addWidget(PageParts::card(appearance));
    QLabel *themeLabel = label(QStringLiteral("Theme"), "text", true);
    appearance->addWidget(themeLabel);
    _theme = new QComboBox;
    _theme->setAccessibleName(QStringLiteral("Theme"));
    // Where a combo box is heard by its value (Linux), the label names it.
    themeLabel->setBuddy(_theme);
    for (const ThemeFamily &family : themeFamilies)
        _theme->addItem(family.name(), QString(family.id()));
    connect(_theme, &QComboBox::activated, this, [this](int index) {
        _registry.theme().setFamily(_theme->itemData(index).toString());
        _saveThemePrefs();
    });
    appearance->addWidget(_theme);
    appearance->addWidget(label(QStringLiteral("Variant"), "text", true));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    _variant = new QButtonGroup(this);
    _variant->setExclusive(true); // one segment is always selected
    const std::pair<const char *, Icon> variants[] = {
        {"Dark", Icon::darkMode}, {"Light", Icon::lightMode}, {"Hi-Con", Icon::contrast}};
    for (int i = 0; i < 3; ++i) {
        auto *segment = new QPushButton(QLatin1String(variants[i].first));
        segment->setCheckable(true);
        _icons.push_back({segment, variants[i].second, ThemeRoles::Role::text});
        segment->setProperty(KeldTheme::RoleProperty, QStringLiteral("segment"));
        _variant->addButton(segment, i);
        segments->addWidget(segment);
    }
    connect(_variant, &QButtonGroup::idClicked, this, [this](int id) {
        _registry.theme().setVariant(ThemeVariant(id));
        _saveThemePrefs();
    });
    segments->addStretch();
    appearance->addLayout(segments);
    auto *scaleRow = new QHBoxLayout;
    QLabel *scaleTitle = label(QStringLiteral("UI Scale"), "text", true);
    scaleRow->addWidget(scaleTitle);
    scaleRow->addStretch();
    _scaleLabel = label(QString(), "muted");
    scaleRow->addWidget(_scaleLabel);
    appearance->addLayout(scaleRow);
    _scale = new QSlider(Qt::Horizontal);
    _scale->setRange(0, ScaleSteps);
    _scale->setPageStep(1);
    _scale->setAccessibleName(QStringLiteral("UI Scale"));
    scaleTitle->setBuddy(_scale);
    // Every value the slider reports is applied and stored, also mid-drag.
    connect(_scale, &QSlider::valueChanged, this, [this](int position) {
        _registry.theme().setUiScale(0.5 + position * 0.05);
        _saveThemePrefs();
    });
    appearance->addWidget(_scale);
    _dyslexia = new SwitchRow(QStringLiteral("Dyslexia-Friendly Font"), QStringLiteral("Use Atkinson Hyperlegible"));
    connect(_dyslexia, &SwitchRow::toggleRequested, this, [this](bool on) {
        _registry.theme().setDyslexiaFont(on);
        _saveThemePrefs();
    });
    appearance->addWidget(_dyslexia);

    // Behavior.
    layout->addWidget(new SectionHeader(Icon::tune, QStringLiteral("Behavior"), 18));
    QVBoxLayout *behaviour;
    layout->addWidget(PageParts::card(behaviour));
    _runAtStartup = new SwitchRow(QStringLiteral("Run at Startup"), QStringLiteral("Launch Sonalyn when you log in"));
    behaviour->addWidget(_runAtStartup);
    behaviour->addWidget(divider());
    _minimizeToTray =
        new SwitchRow(QStringLiteral("Minimize to Tray"), QStringLiteral("Hide to system tray instead of closing"));
    behaviour->addWidget(_minimizeToTray);

    // Updates.
    layout->addWidget(new SectionHeader(Icon::systemUpdate, QStringLiteral("Updates"), 18));
    QVBoxLayout *updates;
    layout->addWidget(PageParts::card(updates));
    _autoUpdate =
        new SwitchRow(QStringLiteral("Auto-Check for Updates"), QStringLiteral("Check for new versions on launch"));
    updates->addWidget(_autoUpdate);
    updates->addWidget(divider());
    _check = outlinedButton(QStringLiteral("Check for Updates"), "accent");
    _icons.push_back({_check, Icon::refresh, ThemeRoles::Role::accent});
    connect(_check, &QPushButton::clicked, this, [this] { _manualUpdateCheck(); });
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(_check);
    checkRow->addStretch();
    updates->addLayout(checkRow);

    SettingsNotifier &settings = _registry.settings();
    LogService &log = _registry.log();
    connect(_runAtStartup, &SwitchRow::toggleRequested, this, [&settings, &log](bool on) {
        switchReported(settings.setRunAtStartup(on), log, QStringLiteral("Run at Startup"));
    });
    connect(_minimizeToTray, &SwitchRow::toggleRequested, this, [&settings, &log](bool on) {
        switchReported(settings.setMinimizeToTray(on), log, QStringLiteral("Minimize to Tray"));
    });
    connect(_autoUpdate, &SwitchRow::toggleRequested, this, [&settings, &log](bool on) {
        switchReported(settings.setAutoUpdate(on), log, QStringLiteral("Auto-Check for Updates"));
    });

    // Data.
    layout->addWidget(new SectionHeader(Icon::storage, QStringLiteral("Data"), 18));
    QVBoxLayout *dataCard;
    layout->addWidget(PageParts::card(dataCard));
    dataCard->addWidget(label(QStringLiteral("Clear all custom device names"), "text"));
    auto *warning =
        label(QStringLiteral("This will remove all your custom names. Devices will revert to system names."), "muted");
    warning->setProperty("keldSize", QStringLiteral("12"));
    warning->setWordWrap(true);
    dataCard->addWidget(warning);
    _clearAll = outlinedButton(QStringLiteral("Clear All Names"), "danger");
    _icons.push_back({_clearAll, Icon::deleteForever, ThemeRoles::Role::danger});
    connect(_clearAll, &QPushButton::clicked, this, &SettingsScreen::_confirmClearAll);
    auto *clearRow = new QHBoxLayout;
    clearRow->addWidget(_clearAll);
    clearRow->addStretch();
    dataCard->addLayout(clearRow);
    layout->addStretch();

    connect(&_registry.theme(), &StateNotifier::stateChanged, this, &SettingsScreen::_showAppearance);
    connect(&_registry.settings(), &StateNotifier::stateChanged, this, &SettingsScreen::_showBehaviour);
    _showAppearance();
    _showBehaviour();
}

QPushButton *SettingsScreen::variantButton(int position) const
{
    return qobject_cast<QPushButton *>(_variant->button(position));
}

QString SettingsScreen::percentText(double scale)
{
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

int SettingsScreen::sliderPosition(double scale)
{
    // A stored scale outside the slider's range shows at its nearest end.
    const double clamped = std::isfinite(scale) ? std::clamp(scale, 0.5, 2.0) : 1.0;
    return int(std::lround((clamped - 0.5) / 0.05));
}

void SettingsScreen::_showAppearance()
{
    const ThemeState &state = *_registry.theme().state();
    // Showing a value is not choosing it: nothing is stored from here.
    const QSignalBlocker themeBlock(_theme), scaleBlock(_scale);
    _theme->setCurrentIndex(_theme->findData(state.familyId())); // -1: no entry selected
    _variant->button(int(state.variant()))->setChecked(true);
    _scale->setValue(sliderPosition(state.uiScale()));
    _scaleLabel->setText(percentText(state.uiScale()));
    _dyslexia->setOn(state.dyslexiaFont());
    // Icons are drawn in the colours of the theme now in effect.
    for (const IconButton &b : _icons)
        b.button->setIcon(Icons::icon(b.icon, ThemeRoles::color(b.role)));
}

void SettingsScreen::_showBehaviour()
{
    const AppSettings &settings = *_registry.settings().state();
    _runAtStartup->setOn(settings.runAtStartup());
    _minimizeToTray->setOn(settings.minimizeToTray());
    _autoUpdate->setOn(settings.autoUpdate());
}

void SettingsScreen::_saveThemePrefs()
{
    // All four keys, in order, after every change; not waited for.
    for (const auto &[key, value] : _registry.theme().toPrefs())
        storeReported(_registry.storage(), _registry.log(), key, value);
}

QCoro::Task<> SettingsScreen::_manualUpdateCheck()
{
    QPointer<SettingsScreen> self(this);
    const bool shown = co_await UpdateService(CurrentVersion, _prompter, _updateOptions).checkAndPrompt(this);
    if (shown || !self || !self->isVisible())
        co_return;
    MessageBar::Options options;
    options.duration = std::chrono::seconds(4);
    MessageBar::show(self, QStringLiteral("You are running the latest version."), options);
}

void SettingsScreen::_confirmClearAll()
{
    auto *dialog = new OverlayDialog(this);
    dialog->setObjectName(QStringLiteral("clearAllDialog"));
    auto *title = new QLabel(QStringLiteral("Clear All Custom Names?"));
    title->setProperty(KeldTheme::TextProperty, QStringLiteral("titleMedium"));
    title->setProperty(KeldTheme::ColorProperty, QStringLiteral("text"));
    auto *text = new QLabel(QStringLiteral("This cannot be undone. All your custom device names will be removed."));
    text->setWordWrap(true);
    text->setProperty(KeldTheme::ColorProperty, QStringLiteral("text"));
    dialog->panelLayout()->addWidget(title);
    dialog->panelLayout()->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty(KeldTheme::RoleProperty, QStringLiteral("text"));
    auto *clear = new QPushButton(QStringLiteral("Clear All"));
    clear->setObjectName(QStringLiteral("clearAll"));
    clear->setProperty(KeldTheme::RoleProperty, QStringLiteral("filled"));
    clear->setProperty("keldTone", QStringLiteral("danger"));
    buttons->addWidget(cancel);
    buttons->addWidget(clear);
    dialog->panelLayout()->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &OverlayDialog::reject);
    ProviderRegistry *registry = &_registry;
    connect(clear, &QPushButton::clicked, dialog, [dialog, registry] {
        // Neither is waited for; the refresh reads the names only after the
        // clear has emptied the store, so no removed name comes back.
        clearReported(registry->storage(), registry->log());
        registry->audioDevices().refresh();
        dialog->accept();
    });
    dialog->open();
    cancel->setFocus();
}
