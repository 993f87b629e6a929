/*
 * Builds its chips once in the constructor; a changed tag list needs a new row.
 */
#include "TolvaneKit/views/sessionrows/SessionTagChipRow.h"

#include "TolvaneKit/views/sessionrows/SessionTagChip.h"

#include <QtWidgets/QHBoxLayout>

namespace tolvane {

SessionTagChipRow::SessionTagChipRow(QList<SessionTag> tags, std::function<void(const SessionTag&)> onRemove, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const SessionTag& tag : tags) {
        std::function<void()> remove;
        // The closure copies handler and tag, so it stays valid after the loop. Without a handler,
        // remove stays empty and the chip shows no button.
        if (onRemove) remove = [onRemove, tag] { onRemove(tag); };
        auto* chip = new SessionTagChip(tag, std::move(remove), this);
        layout->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    if (tags.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    // Takes the spare width, keeping the chips together at the leading edge.
    layout->addStretch(1);
}

} // namespace tolvane
