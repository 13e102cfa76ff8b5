/*
 * Builds the content of the main window: a navigation bar and one page at a time, side by side
 * when the window is wide and stacked when it is narrow. Choosing another page, crossing the width
 * limit and restoring after a release all end in _build(), which makes the whole tree anew from
 * _selectedIndex. What a page holds in its own widgets is gone after that, so anything that must
 * last belongs in the objects passed in as Parts.
 */
#include "app/AppShell.h"

#include "providers/AudioDevicesNotifier.h"
#include "ui/screens/AboutScreen.h"
#include "ui/screens/HomeScreen.h"
#include "ui/screens/LogScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/NavigationBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QShortcut>

#include <array>

namespace {

// The pages' names, translated each time the navigation is made.
struct Page
{
    const char *name;
    Icon icon;
};
// A page's position here is its index everywhere: in select(), in _makePage()'s cases and in the
// number keys.
constexpr std::array<Page, 4> Pages{{{QT_TRANSLATE_NOOP("AppShell", "Devices"), Icon::speakerGroup},
                                     {QT_TRANSLATE_NOOP("AppShell", "Settings"), Icon::settings},
                                     {QT_TRANSLATE_NOOP("AppShell", "About"), Icon::info},
                                     {QT_TRANSLATE_NOOP("AppShell", "Log"), Icon::terminal}}};

QList<NavigationBar::Destination> destinations()
{
    QList<NavigationBar::Destination> out;
    for (const Page &page : Pages)
        out.append({AppShell::tr(page.name), page.icon});
    return out;
}

} // namespace

AppShell::AppShell(Parts parts, QWidget *parent)
    : QWidget(parent)
    , _parts(parts)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _build();
    _addShortcuts();
}

AppShell::~AppShell() = default;

void AppShell::_addShortcuts()
{
    // Ctrl is Command on macOS.
    auto add = [this](QKeySequence keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        if (_selectedIndex == 0)
            _parts.devices.refresh();
    });
    // Key_1 + i gives Ctrl+1 for page 0, up to Ctrl+4 for page 3.
    for (int i = 0; i < std::ssize(Pages); ++i)
        add(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), [this, i] { select(i); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { emit quitRequested(); });
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the limit is crossed: from 839 to 840 wide it does, from 840 to 900 it
    // keeps the page.
    if ((width() >= RailWidth) != _rail)
        _build();
}

void AppShell::select(int index)
{
    // Choosing the page already shown keeps it, and what it holds.
    if (index < 0 || index >= std::ssize(Pages) || (index == _selectedIndex && _page))
        return;
    _selectedIndex = index;
    _build();
}

void AppShell::_build()
{
    // Until the widget has an explicit size, width() is only Qt's default, so the rail is assumed;
    // the first resize event corrects it.
    _rail = width() >= RailWidth || !testAttribute(Qt::WA_Resized);
    // The page that was shown is dropped with whatever it held; a new one is made.
    // The keyboard stays on the navigation when it was there.
    const bool navigationHadFocus = _navigation && _navigation->isAncestorOf(QApplication::focusWidget());
    // Deleted later: the old bar may be the one whose click asked for this.
    if (_frame) {
        // Hidden at once, so that the layout gives the old frame no room while it waits to be
        // deleted.
        _frame->hide();
        _frame->deleteLater();
    }
    _frame = new QWidget(this);
    layout()->addWidget(_frame);
    QBoxLayout *row =
        _rail ? static_cast<QBoxLayout *>(new QHBoxLayout(_frame)) : static_cast<QBoxLayout *>(new QVBoxLayout(_frame));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The bar and the page are made without a parent; adding them to the row makes them the
    // frame's children, so they go with it.
    _navigation = new NavigationBar(_rail ? NavigationBar::Mode::rail : NavigationBar::Mode::bottomBar, destinations(),
                                    _selectedIndex);
    connect(_navigation, &NavigationBar::destinationChosen, this, &AppShell::select);
    _page = _makePage(_selectedIndex);
    if (_rail) {
        row->addWidget(_navigation);
        auto *divider = new QFrame;
        divider->setObjectName(QStringLiteral("railDivider"));
        Keld::setComponent(divider, Keld::Component::verticalDivider);
        divider->setFixedWidth(1);
        row->addWidget(divider);
        row->addWidget(_page, 1);
    } else {
        row->addWidget(_page, 1);
        row->addWidget(_navigation);
    }
    // A child added to a window already on screen stays hidden until it is shown.
    _frame->show();
    if (navigationHadFocus)
        _navigation->button(_selectedIndex)->setFocus();
}

void AppShell::releasePage()
{
    // Deleted at once, so never call this from a signal of a widget inside the frame. It also
    // clears _page, which lets select() build the same index again.
    delete _frame;
    _frame = nullptr;
}

void AppShell::restorePage()
{
    if (!_frame)
        _build();
}

QWidget *AppShell::_makePage(int index)
{
    const Parts &p = _parts;
    switch (index) {
    case 1:
        return new SettingsScreen(p.theme, p.appearance, p.settings, p.devices, p.updates, p.log,
                                  {p.memory, p.files, p.documentsDir});
    case 2:
        return new AboutScreen(p.opener, p.devices.sourceFacts());
    case 3:
        return new LogScreen(p.log, p.theme);
    default: {
        auto *home = new HomeScreen(p.devices, p.memory, p.settings, p.log);
        if (p.order)
            home->setPreferredOrder(*p.order);
        return home;
    }
    }
}
