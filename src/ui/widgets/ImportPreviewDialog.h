#pragma once

#include "providers/NamesTransfer.h"
#include "ui/widgets/OverlayDialog.h"

#include <QList>

class QLabel;
class QPushButton;
class QRadioButton;

// What an import of a names file will do, before it does it: how many names
// are new, the same and different, and for each different one the choice
// of keeping the current name or taking the file's.
class ImportPreviewDialog final : public OverlayDialog
{
    Q_OBJECT

public:
    ImportPreviewDialog(QWidget *anyWidget, const NamesTransfer::Plan &plan);

    QLabel *summaryLabel() const { return _summary; }
    QPushButton *importButton() const { return _import; }
    QPushButton *cancelButton() const { return _cancel; }
    // The two choices of each conflict, in the plan's order.
    QRadioButton *keepButton(int conflict) const { return _keep.value(conflict); }
    QRadioButton *takeButton(int conflict) const { return _take.value(conflict); }
    // Every label the dialog shows, for checks of their colours.
    QList<QLabel *> texts() const;

    NamesTransfer::Choices choices() const;

private:
    QList<QString> _ids;
    QLabel *_summary;
    QList<QRadioButton *> _keep;
    QList<QRadioButton *> _take;
    QPushButton *_cancel;
    QPushButton *_import;
};
