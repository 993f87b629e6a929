#pragma once
// The rail's circular brand badge of a CLI: the kit's `CLIBadgeView` with the
// desktop's own picture of the CLI as its art (kept to its aspect ratio and
// fitted into the badge). "terminal" never shows a picture; a CLI without a
// picture falls back to the badge's own drawing.
//
// Pictures are parsed once: the art draws from an image of the picture at the
// pixel size asked for, and `paintCached` draws whole badges from finished
// images keyed by the CLI's mark, the size in device pixels and the colours,
// so a repaint (an animation frame of a row beside it, say) parses and
// renders nothing. Main thread only.

#include "TolvaneKit/components/cli/CLIBadgeView.h"

namespace tolvane {

class CLIIconBadge : public CLIBadgeView {
    Q_OBJECT
public:
    CLIIconBadge(const CLIKind& cli, double size, const QColor& brand, QWidget* parent = nullptr);

    /// The art provider of `cli` (none for "terminal").
    static Art artFor(const CLIKind& cli);

    /// `CLIBadgeView::paint` with this art, from the cache of finished badges.
    /// Returns whether the picture was drawn.
    static bool paintCached(QPainter& painter, const QRectF& rect, const CLIKind& cli, const QColor& brand, bool dark);

    /// Pictures parsed and badges rendered since the start (the caches' misses).
    struct CacheCounts {
        int picturesRendered = 0;
        int badgesRendered = 0;
    };
    static CacheCounts cacheCounts();
};

} // namespace tolvane
