#pragma once
// The rail's circular brand badge of a CLI: the kit's `CLIBadgeView` with the
// desktop's own picture of the CLI as its art (kept to its aspect ratio and
// fitted into the badge). "terminal" never shows a picture; a CLI without a
// picture falls back to the badge's own drawing.

#include "TolvaneKit/components/cli/CLIBadgeView.h"

namespace tolvane {

class CLIIconBadge : public CLIBadgeView {
    Q_OBJECT
public:
    CLIIconBadge(const CLIKind& cli, double size, const QColor& brand, QWidget* parent = nullptr);

    /// The art provider of `cli` (none for "terminal").
    static Art artFor(const CLIKind& cli);
};

} // namespace tolvane
