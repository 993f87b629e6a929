/*
 * Builds small popup frames of labels and buttons and shows them beside an anchor rectangle. A
 * caller gets a popover from `updateInfo` or `handoffInfo`, connects to `refOpened` if it needs
 * the choice, then calls `popUp`; the builders themselves show nothing. The popover deletes itself
 * when closed, so a plain pointer to it must not be used after that.
 */
#include "TolvaneKit/components/rail/RailMarkPopover.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/PopupPlacement.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* railMarkPopoverLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(parent);
    // Set explicitly, since a label otherwise guesses the format and would render a text that
    // looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(Appearance::of(parent)));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

RailMarkPopover::RailMarkPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    DesignQtPalette::follow(this);
}

RailMarkPopover* RailMarkPopover::updateInfo(const QString& detail, QWidget* parent)
{
    auto* popover = new RailMarkPopover(parent);
    popover->setObjectName(QStringLiteral("rail-update-info"));
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(12, 12, 12, 12);
    QLabel* label = railMarkPopoverLabel(detail, DesignFont::callout(), popover, false);
    label->setObjectName(QStringLiteral("rail-update-detail"));
    layout->addWidget(label);
    return popover;
}

RailMarkPopover* RailMarkPopover::handoffInfo(const QList<CompactSessionRailRow::HandoffPart>& parts, bool canOpen,
                                              QWidget* parent)
{
    auto* popover = new RailMarkPopover(parent);
    popover->setObjectName(QStringLiteral("handoff-info"));
    popover->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    for (const CompactSessionRailRow::HandoffPart& part : parts) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(railMarkPopoverLabel(part.label, DesignFont::caption2(), popover, true));
        auto* button = new QPushButton(popover);
        button->setObjectName(QStringLiteral("handoff-ref-open"));
        // A button reads a single `&` as a shortcut marker, so it is doubled: "Q&A" is set as
        // "Q&&A" and shown as "Q&A". The accessible name takes the title unchanged.
        button->setText(QString(part.ref.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setAccessibleName(part.ref.title);
        button->setFlat(true);
        QFont font = DesignFont::callout();
        font.setWeight(QFont::DemiBold);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 0;"));
        // Without `canOpen` the title is still listed, but its button cannot be pressed.
        button->setEnabled(canOpen);
        // Copied for the handler, since `parts` belongs to the caller and may be gone by the time
        // of the click.
        const SessionHandoffRowRef ref = part.ref;
        connect(button, &QPushButton::clicked, popover, [popover, ref] {
            // Closing only schedules the deletion for a later turn of the event loop, so `popover`
            // is still valid for the signal, and a receiver runs with the popup already closed.
            popover->close();
            Q_EMIT popover->refOpened(ref);
        });
        entry->addWidget(button);
        entry->addWidget(railMarkPopoverLabel(CompactSessionRailRow::refCLIName(part.ref) + QStringLiteral(" · ")
                                                  + part.ref.machineLabel(),
                                              DesignFont::caption2(), popover, true));
        layout->addLayout(entry);
    }
    return popover;
}

void RailMarkPopover::popUp(const QRect& anchor)
{
    // A popover not yet shown has no laid-out size, so it is fitted to its contents before it is
    // placed.
    adjustSize();
    PopupPlacement::keepBeside(this, anchor, PopupPlacement::Side::below);
    show();
}

} // namespace tolvane
