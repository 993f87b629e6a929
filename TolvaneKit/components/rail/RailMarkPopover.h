#pragma once
// The popovers of a rail row's marks, as `Qt::Popup` frames anchored under
// the mark's rectangle: the update mark shows its detail sentence; the
// handoff mark lists each hand-off part (its label, the referenced session's
// title as a button "handoff-ref-open", its CLI and machine). Pressing a
// reference closes the popover first, then reports the reference. Server
// texts are shown as plain text.

#include "TolvaneKit/models/rail/CompactSessionRailRow.h"

#include <QtWidgets/QFrame>

namespace tolvane {

class RailMarkPopover : public QFrame {
    Q_OBJECT
public:
    /// The update mark's popover: `detail` in the callout font.
    static RailMarkPopover* updateInfo(const QString& detail, QWidget* parent);
    /// The handoff mark's popover; references are buttons when `canOpen`.
    static RailMarkPopover* handoffInfo(const QList<CompactSessionRailRow::HandoffPart>& parts, bool canOpen,
                                        QWidget* parent);

    /// Shows the popover under `anchor` (global coordinates).
    void popUp(const QRect& anchor);

Q_SIGNALS:
    void refOpened(const tolvane::SessionHandoffRowRef& ref);

private:
    explicit RailMarkPopover(QWidget* parent);
};

} // namespace tolvane
