/*
 * Turns a session row into at most two icon buttons, places them at the right end of a rectangle,
 * and finds or draws them there. forRow() sets the two flags, shown() turns them into an ordered
 * list, and width(), layout(), hitTest() and paint() all build on that list. No position is
 * stored, so presses match the drawing only when the caller passes hitTest() and paint() the same
 * rectangle.
 */
#include "TolvaneMac/sessionactions/MacSessionAccessButtons.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtGui/QPainter>

namespace tolvane {

std::optional<MacSessionAccessButtons> MacSessionAccessButtons::forRow(const FleetSearchSession& session, bool isLocal)
{
    // A live session without a terminal surface still yields a value, with both flags false:
    // width() is then 0 and layout() is empty.
    if (!session.live) return std::nullopt;
    const bool terminal = session.cli.terminalSurfaceAvailable();
    return MacSessionAccessButtons{SessionAccessTarget::fromRow(session), terminal, terminal && !isLocal};
}

QList<MacSessionAccessButtons::Button> MacSessionAccessButtons::shown() const
{
    QList<Button> out;
    if (allowsView) out.append(Button::viewOnly);
    if (allowsKill) out.append(Button::kill);
    return out;
}

QString MacSessionAccessButtons::label(Button button)
{
    return button == Button::viewOnly ? QStringLiteral("View only here") : QStringLiteral("Kill session");
}

QString MacSessionAccessButtons::symbol(Button button)
{
    return button == Button::viewOnly ? QStringLiteral("eye") : QStringLiteral("stop.circle");
}

QString MacSessionAccessButtons::identifier(Button button) const
{
    return (button == Button::viewOnly ? QStringLiteral("session-access-view-") : QStringLiteral("session-access-kill-"))
        + target.id();
}

double MacSessionAccessButtons::width() const
{
    const qsizetype n = shown().size();
    // Without the test for 0 the gap count would be -1 and the width -6. One button takes 14, two
    // take 14 + 6 + 14 = 34.
    return n == 0 ? 0 : double(n) * buttonSize + double(n - 1) * spacing;
}

QList<std::pair<MacSessionAccessButtons::Button, QRectF>> MacSessionAccessButtons::layout(const QRectF& rect) const
{
    QList<std::pair<Button, QRectF>> out;
    // With a right edge of 200 and two buttons, x is 166 and then 186, so the last one ends
    // exactly at 200.
    double x = rect.right() - width();
    const double y = rect.center().y() - buttonSize / 2;
    for (Button button : shown()) {
        out.append({button, QRectF(x, y, buttonSize, buttonSize)});
        x += buttonSize + spacing;
    }
    return out;
}

// Neighbouring targets meet in the middle of the gap. QRectF::contains() counts the edges as
// inside, so a point on the shared edge goes to the first button, view only.
std::optional<MacSessionAccessButtons::Button> MacSessionAccessButtons::hitTest(const QRectF& rect, const QPointF& point) const
{
    // The target of each button reaches half the gap to its neighbour and a
    // few points above and below the symbol.
    for (const auto& [button, r] : layout(rect))
        if (r.adjusted(-spacing / 2, -4, spacing / 2, 4).contains(point)) return button;
    return std::nullopt;
}

void MacSessionAccessButtons::paint(QPainter& painter, const QRectF& rect, ColorScheme scheme,
                                    std::optional<Button> hovered) const
{
    for (const auto& [button, r] : layout(rect)) {
        QColor color = button == Button::kill ? RedesignPalette::danger.resolve(scheme) : RedesignPalette::muted.resolve(scheme);
        // An empty `hovered` differs from both buttons, so without a hover each is drawn at 0.8.
        if (hovered != button) color.setAlphaF(0.8);
        SymbolIcon::paint(painter, r, symbol(button), color);
    }
}

} // namespace tolvane
