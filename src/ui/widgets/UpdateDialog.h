#pragma once

#include "ui/widgets/OverlayDialog.h"

#include <functional>

class QLabel;
class QPushButton;
struct UpdateInfo;

// The update dialog, in the colours of the theme in effect.
class UpdateDialog final : public OverlayDialog
{
    Q_OBJECT

public:
    // `onDownload` runs after the dialog has closed through "Download".
    UpdateDialog(QWidget *anyWidget, const UpdateInfo &info, const QString &currentVersion,
                 std::function<void()> onDownload);

    QLabel *latestLabel() const { return _latest; }
    QLabel *currentLabel() const { return _current; }
    QLabel *notesLabel() const { return _notes; } // null when there are no notes
    QPushButton *laterButton() const { return _later; }
    QPushButton *downloadButton() const { return _download; }

private:
    QLabel *_latest;
    QLabel *_current;
    QLabel *_notes = nullptr;
    QPushButton *_later;
    QPushButton *_download;
};
