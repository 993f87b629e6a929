#pragma once
// What one row of a filterable list shows. Rows are painted from this
// description on demand, so a long list costs only its visible rows: no widget
// is built per row.

#include <QtCore/QString>

namespace tolvane {

struct FilterableRowContent {
    enum class Tone { primary, secondary, destructive };

    QString title;
    /// Second line; empty: none.
    QString subtitle;
    /// Third line in the smallest type (a reason the row is unavailable); empty: none.
    QString footnote;
    /// Symbol name of the leading icon, drawn in the title's colour; empty: none.
    QString symbol;
    /// A check mark at the trailing edge.
    bool showsCheckmark = false;

    Tone titleTone = Tone::primary;
    Tone subtitleTone = Tone::secondary;
    /// The title wraps (true) or stays on one line, cut at the end (false).
    bool titleWraps = true;
    /// Lines of the subtitle at most; 0: as many as it needs.
    int subtitleMaxLines = 2;
    /// Opacity of the content (not of the highlight behind it).
    qreal opacity = 1.0;

    int minHeight = 44;
    int horizontalPadding = 16;
    int verticalPadding = 6;
    /// Gap between icon, texts and check mark.
    int spacing = 12;
    /// Width of the icon's frame.
    int iconFrameWidth = 20;

    /// Accessible name; empty: the title.
    QString accessibleLabel;
    /// Accessible value ("Selected, Unavailable").
    QString accessibleValue;
    bool accessibleSelected = false;
};

} // namespace tolvane
