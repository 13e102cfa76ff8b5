/*
 * Shows the log service's entries as a flat, coloured list, newest first, with buttons to copy,
 * clear and refresh. The screen pulls and the service does not push: `_draw` copies the current
 * entries into the model, then sets the count line and picks the list or the empty text from that
 * same copy. Entries logged later appear at the next draw, which comes from the refresh button, a
 * clear or a theme change. The model holds the entries oldest first and turns the order round as
 * the view asks for rows.
 */
#include "ui/screens/LogScreen.h"

#include "core/logging/LogService.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/MessageBar.h"
#include "ui/widgets/PageParts.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

void LogModel::setEntries(QList<LogEntry> entries)
{
    // The swap must sit between these two calls: the view drops its old indexes and asks for every
    // row again.
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    // The bound also keeps the reversed index below from going negative. With three entries, row 0
    // reads `_entries[2]` and row 2 reads `_entries[0]`.
    if (!index.isValid() || index.row() >= _entries.size())
        return {};
    // Row 0 is the newest entry.
    const LogEntry &entry = _entries[_entries.size() - 1 - index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return entry.toString();
    if (role == Qt::ForegroundRole) {
        switch (entry.level()) {
        case LogLevel::info:
            return ThemeRoles::textColor(ColorRole::accent);
        case LogLevel::warn:
            return ThemeRoles::textColor(ColorRole::warning);
        case LogLevel::error:
            return ThemeRoles::textColor(ColorRole::danger);
        }
    }
    // An empty value leaves the role to the view's default.
    return {};
}

Qt::ItemFlags LogModel::flags(const QModelIndex &index) const
{
    // Plain rows: neither selectable nor editable.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

LogScreen::LogScreen(LogService &log, ThemeNotifier &theme, QWidget *parent)
    : QWidget(parent)
    , _log(log)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);

    QHBoxLayout *header = PageParts::header(Icon::terminal, tr("Debug Log"));
    _copy = new IconButton(Icon::contentCopy, ColorRole::muted, tr("Copy to clipboard"));
    _clear = new IconButton(Icon::deleteOutline, ColorRole::muted, tr("Clear log"));
    _refresh = new IconButton(Icon::refresh, ColorRole::accent, tr("Refresh"));
    header->addWidget(_copy);
    header->addWidget(_clear);
    header->addWidget(_refresh);
    // The buttons were made without a parent; joining the screen's layout gives them one.
    layout->addLayout(header);

    _count = new QLabel;
    Keld::setTextSize(_count, 12);
    Keld::setColorRole(_count, ColorRole::muted);
    layout->addWidget(_count);

    _body = new QStackedWidget;
    _empty = new QLabel(tr("No log entries yet."));
    QLabel *empty = _empty;
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignCenter);
    Keld::setColorRole(empty, ColorRole::muted);
    // Added first, so the text is page 0 and the list page 1; `_draw` and `showsEmptyState` rely
    // on these numbers.
    _body->addWidget(empty);
    _list = new QListView;
    _list->setModel(&_model);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setUniformItemSizes(true); // thousands of rows lay out at once
    // A line longer than the page ends in an ellipsis, whole in its tooltip:
    // no page scrolls sideways, at any width or scale.
    _list->setTextElideMode(Qt::ElideRight);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setAccessibleName(tr("Log entries"));
    // Monospace at the small label size; the size scales with the content's text.
    QFont mono(QStringLiteral("monospace"));
    // Lets Qt choose another fixed-width font where no family has this name.
    mono.setStyleHint(QFont::Monospace);
    _list->setFont(mono);
    Keld::setTextSize(_list, 11);
    Keld::setComponent(_list, Keld::Component::transparentItemView);
    _body->addWidget(_list);
    layout->addWidget(_body, 1);

    connect(_copy, &IconButton::clicked, this, &LogScreen::_copyToClipboard);
    connect(_clear, &IconButton::clicked, this, [this] {
        _log.clear();
        // Only the lines held for this page go: the day's file keeps them.
        const QString file = _log.logFilePath();
        // Set before the draw that reveals it. This text then stays for later empty draws too, in
        // place of the first one.
        _empty->setText(file.isEmpty()
                            ? tr("Cleared the view.")
                            : tr("Cleared the view. The log file is kept: %1").arg(QDir::toNativeSeparators(file)));
        _draw();
    });
    connect(_refresh, &IconButton::clicked, this, &LogScreen::_draw);
    // Row colours are worked out in `LogModel::data`, so the reset in `_draw` makes the view fetch
    // them for the new theme.
    connect(&theme, &StateNotifier::stateChanged, this, &LogScreen::_draw);
    _draw();
}

void LogScreen::_draw()
{
    _model.setEntries(_log.entries());
    const int count = _model.rowCount();
    // `%n` takes its plural form from a loaded translation; without one, a single entry reads "1
    // entries".
    _count->setText(tr("%n entries", nullptr, count));
    _body->setCurrentIndex(count == 0 ? 0 : 1);
}

QString LogScreen::countText() const
{
    return _count->text();
}

QString LogScreen::emptyText() const
{
    return _empty->text();
}

bool LogScreen::showsEmptyState() const
{
    return _body->currentIndex() == 0;
}

void LogScreen::_copyToClipboard()
{
    // Asks the service, not the model, so the copied text can be newer than the rows on show.
    QGuiApplication::clipboard()->setText(_log.exportText());
    MessageBar::Options options;
    options.background = ColorRole::success;
    MessageBar::show(this, tr("Log copied to clipboard"), options);
}
