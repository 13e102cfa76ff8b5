#pragma once

#include "core/logging/LogEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QWidget>

class LogService;
class QLabel;
class QListView;
class QStackedWidget;
class IconButton;
class ThemeNotifier;

// One snapshot of the log, newest first, as rows of plain text coloured by level.
class LogModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<LogEntry> entries);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<LogEntry> _entries; // oldest first, as the log hands them out
};

// The debug log page. It takes a snapshot of the log each time it is drawn
// and does not follow the log by itself.
class LogScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogScreen)

public:
    // A theme change draws it again (and recolours the rows).
    LogScreen(LogService &log, ThemeNotifier &theme, QWidget *parent = nullptr);

    QString countText() const;
    bool showsEmptyState() const;
    // What the page says when it shows no line: none yet, or cleared.
    QString emptyText() const;
    QListView *list() const { return _list; }
    IconButton *copyButton() const { return _copy; }
    IconButton *clearButton() const { return _clear; }
    IconButton *refreshButton() const { return _refresh; }

private:
    void _draw();
    void _copyToClipboard();

    LogService &_log;
    LogModel _model;
    QLabel *_count;
    QLabel *_empty;
    QStackedWidget *_body;
    QListView *_list;
    IconButton *_copy;
    IconButton *_clear;
    IconButton *_refresh;
};
