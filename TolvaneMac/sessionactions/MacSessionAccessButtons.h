#pragma once
// The pair of small icon buttons at the trailing end of a live session's row
// in the rail's machine sections: "View only here" (the symbol "eye") opens a
// read-only view of the session, "Kill session" ("stop.circle", destructive)
// stops it. Which buttons show is given by the two flags; a hidden button
// leaves no space, so with only the kill button it stands alone at the
// trailing end. The buttons decide nothing: a press names the button, and
// the host passes the target given at creation, unchanged, to its own
// view-only or kill callback (any confirmation belongs to that callback).
//
// The rail draws its rows (no widget per row), so this is the buttons'
// value, layout, hit test and painting; the rail list reports presses.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

#include <optional>
#include <utility>

class QPainter;

namespace tolvane {

class FleetSearchSession;

struct MacSessionAccessButtons {
    enum class Button { viewOnly, kill };

    /// Side of one button's symbol and the space between the two, in points.
    static constexpr double buttonSize = 14;
    static constexpr double spacing = 6;

    SessionAccessTarget target;
    bool allowsView = false;
    bool allowsKill = false;

    /// The buttons of a machine section's row: none for a session that is
    /// not live; view only when the CLI has a terminal surface; kill when it
    /// has one and the session is not on this computer (`isLocal`).
    static std::optional<MacSessionAccessButtons> forRow(const FleetSearchSession& session, bool isLocal);

    /// The shown buttons, in order.
    QList<Button> shown() const;
    /// "View only here", "Kill session": tooltip and accessibility label.
    static QString label(Button button);
    /// "eye", "stop.circle".
    static QString symbol(Button button);
    /// "session-access-view-" / "session-access-kill-" + the session key.
    QString identifier(Button button) const;
    /// The width the shown buttons take (0 with none).
    double width() const;

    /// The shown buttons laid out at the trailing end of `rect`, vertically centred.
    QList<std::pair<Button, QRectF>> layout(const QRectF& rect) const;
    /// The button under `point`, if any.
    std::optional<Button> hitTest(const QRectF& rect, const QPointF& point) const;
    /// Draws the shown buttons into `rect`; the hovered one a little stronger.
    void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme,
               std::optional<Button> hovered = std::nullopt) const;

    bool operator==(const MacSessionAccessButtons&) const = default;
};

} // namespace tolvane
