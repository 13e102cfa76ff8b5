/*
 * Builds a dialog that lists what an import would add and change, and collects a choice for each
 * conflict. The constructor does all the building from the plan: a summary, a scrolling column of
 * rows, then the buttons. Each conflict adds its id and its two radio buttons to three parallel
 * lists, which choices() later reads to make its answer. The dialog itself changes no names;
 * Import and Cancel just accept or reject it.
 */
#include "ui/widgets/ImportPreviewDialog.h"

#include "ui/widgets/Keld.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *plainLabel(const QString &text, ColorRole color)
{
    auto *label = new QLabel(text);
    Keld::setColorRole(label, color);
    label->setTextFormat(Qt::PlainText); // names and ids come from the file
    // One line each: a wrapped label's height, guessed for a narrower panel,
    // would spread the rows apart.
    label->setMinimumWidth(0);
    return label;
}

QString deviceLine(const NamesTransfer::Conflict &c)
{
    // Both values go into one arg() call, so a "%2" inside a system name stays as it is instead of
    // being replaced by the id.
    return c.systemName.isEmpty()
               ? c.id
               : ImportPreviewDialog::tr("%1 (%2)", "a device's system name, then its id").arg(c.systemName, c.id);
}

} // namespace

ImportPreviewDialog::ImportPreviewDialog(QWidget *anyWidget, const NamesTransfer::Plan &plan)
    : OverlayDialog(anyWidget)
{
    setObjectName(QStringLiteral("importPreview"));
    panel()->setObjectName(QStringLiteral("importPreviewPanel"));
    panel()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); // no taller than its rows
    auto *title = new QLabel(tr("Import Names?"));
    Keld::setTextStyle(title, KeldTheme::Text::titleMedium);
    Keld::setColorRole(title, ColorRole::text);
    panelLayout()->addWidget(title);
    _summary = plainLabel(plan.summary(), ColorRole::text);
    _summary->setObjectName(QStringLiteral("summary"));
    Keld::setWeight(_summary, Keld::Weight::semibold);
    panelLayout()->addWidget(_summary);

    // Every name it adds and every one it may change, by device: a count
    // alone can't show what the file would do to the names here.
    auto *column = new QWidget;
    // The column has no parent yet: further down it is either handed to the scroll area or
    // deleted.
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    if (!plan.additions.isEmpty()) {
        auto *hint = plainLabel(tr("It adds these names:"), ColorRole::text);
        hint->setObjectName(QStringLiteral("additionsHint"));
        rows->addWidget(hint);
        for (const NamesTransfer::Addition &a : plan.additions) {
            const QString known = a.systemName.isEmpty() ? a.id : a.systemName;
            auto *line =
                plainLabel(tr("\u201c%1\u201d for %2", "a name, then its device").arg(a.name, known), ColorRole::text);
            line->setObjectName(QStringLiteral("addition"));
            line->setAccessibleName(line->text());
            line->setToolTip(tr("ID: %1").arg(a.id));
            rows->addWidget(line);
        }
    }
    if (!plan.conflicts.isEmpty()) {
        // Not muted: on the panel's colour that falls short of 4.5:1 in some themes.
        auto *hint = plainLabel(tr("It changes these names, where you take the file's:"), ColorRole::text);
        rows->addWidget(hint);
        for (const NamesTransfer::Conflict &c : plan.conflicts) {
            // Each choice is heard with the device it is for.
            const QString device = deviceLine(c);
            auto *row = new QFrame;
            Keld::setComponent(row, Keld::Component::inset);
            auto *rowLayout = new QVBoxLayout(row);
            auto *name = plainLabel(c.systemName.isEmpty() ? c.id : c.systemName, ColorRole::text);
            Keld::setWeight(name, Keld::Weight::semibold);
            rowLayout->addWidget(name);
            // Without a system name the heading above already shows the id, so it isn't repeated.
            if (!c.systemName.isEmpty()) {
                auto *id = plainLabel(tr("ID: %1").arg(c.id), ColorRole::text);
                Keld::setTextSize(id, 12);
                rowLayout->addWidget(id);
            }
            // Each conflict has its own group, so a choice in one row leaves the others alone. The
            // row owns the group, and both go together.
            auto *group = new QButtonGroup(row);
            auto *keep = new QRadioButton(tr("Keep current: \u201c%1\u201d").arg(c.current));
            auto *take = new QRadioButton(tr("Take the file's: \u201c%1\u201d").arg(c.theirs));
            const QString known = c.systemName.isEmpty() ? c.id : c.systemName;
            keep->setAccessibleName(tr("Keep current name \u201c%1\u201d for %2").arg(c.current, known));
            take->setAccessibleName(tr("Take the file's name \u201c%1\u201d for %2").arg(c.theirs, known));
            for (QRadioButton *choice : {keep, take}) {
                Keld::setColorRole(choice, ColorRole::text);
                // The accessible name uses the system name where there is one; the description
                // adds the id, which tells two devices with the same system name apart.
                choice->setAccessibleDescription(device);
                group->addButton(choice);
                rowLayout->addWidget(choice);
            }
            keep->setChecked(true); // nothing of the user's is replaced unasked
            rows->addWidget(row);
            // These three lists grow together, once per conflict: index i must mean the same
            // conflict in each, as choices() and the button getters rely on it.
            _ids << c.id;
            _keep << keep;
            _take << take;
        }
    }
    if (!plan.additions.isEmpty() || !plan.conflicts.isEmpty()) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("conflicts"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the choices
        scroll->setWidget(column);
        scroll->viewport()->setAutoFillBackground(false);
        // setWidget() turns this on for the widget it takes, so it has to be turned off
        // afterwards, or the column would paint over the panel's colour.
        column->setAutoFillBackground(false);
        // As tall as its rows, up to a few of them; a scroll bar past that.
        scroll->setFixedHeight(std::min(320, column->sizeHint().height()));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panelLayout()->addWidget(scroll);
    } else {
        // Nothing to list, so no scroll area has taken the column; without a parent it would leak.
        delete column;
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Translated in OverlayDialog's context, not this class's, so the translation has to be found
    // there.
    _cancel = new QPushButton(OverlayDialog::tr("Cancel"));
    _cancel->setObjectName(QStringLiteral("cancel"));
    Keld::setComponent(_cancel, Keld::Component::textButton);
    _import = new QPushButton(tr("Import", "the button that imports the names"));
    _import->setObjectName(QStringLiteral("import"));
    Keld::setComponent(_import, Keld::Component::filledButton);
    buttons->addWidget(_cancel);
    buttons->addWidget(_import);
    panelLayout()->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    connect(_import, &QPushButton::clicked, this, &OverlayDialog::accept);
}

QList<QLabel *> ImportPreviewDialog::texts() const
{
    // The search is recursive, so it also finds the labels in the rows inside the scroll area.
    return panel()->findChildren<QLabel *>();
}

// Reads the buttons as they stand at the call, so call it once the user has decided. The result
// has entries for conflicts only; additions have no choice to report.
NamesTransfer::Choices ImportPreviewDialog::choices() const
{
    NamesTransfer::Choices choices;
    for (qsizetype i = 0; i < _ids.size(); ++i)
        choices.insert(_ids[i],
                       _take[i]->isChecked() ? NamesTransfer::Choice::takeFile : NamesTransfer::Choice::keepCurrent);
    return choices;
}
