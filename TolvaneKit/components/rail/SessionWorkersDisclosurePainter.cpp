/*
 * Measures, draws and hit-tests a collapsible list of workers with functions over one Input,
 * keeping no state between calls. height() and paint() add up the same constants separately, so a
 * change to the spacing in one must be made in the other. rectOf() supplies the header and Retry
 * rectangles to both paint() and hitTest(), which keeps the pressed areas tied to what is drawn.
 * Painting and hit testing must therefore be given the same bounds and the same input.
 */
#include "TolvaneKit/components/rail/SessionWorkersDisclosurePainter.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/organizer/SessionType.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace tolvane {

namespace {

QFont workersDisclosureHeaderFont() { return DesignFont::system(11, QFont::Medium); }
QFont workersDisclosureLineFont(QFont::Weight weight = QFont::Normal) { return DesignFont::system(10, weight); }
const QString kWorkersDisclosureRetry = QStringLiteral("Retry");

// Moves the left edge alone, so the content still runs to the right end of the bounds.
QRectF workersDisclosureContent(const SessionWorkersDisclosurePainter::Input& input, const QRectF& bounds)
{
    return bounds.adjusted(SessionWorkersDisclosurePainter::leadingInset(input.railWidth), 0, 0, 0);
}

} // namespace

double SessionWorkersDisclosurePainter::leadingInset(std::optional<double> railWidth)
{
    return railWidth && *railWidth < 380 ? 44 : 52;
}

QString SessionWorkersDisclosurePainter::headerText(const Input& input)
{
    return (input.state.expanded ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + input.counts.shortLabel();
}

QString SessionWorkersDisclosurePainter::lineText(const SessionWorker& worker)
{
    return worker.cli + QStringLiteral(" \u00B7 ") + worker.machine + QStringLiteral(" \u00B7 ") + worker.id;
}

double SessionWorkersDisclosurePainter::height(const Input& input)
{
    double h = headerHeight;
    if (!input.state.expanded) return h;
    // A failure takes 23 points (4 + 15 + 4) and each worker 19 (4 + 15), so an open disclosure
    // with a failure and two workers is 18 + 23 + 38 = 79 high. Collapsed, it stays at 18 even if
    // the state holds a failure or workers.
    if (input.state.error) h += spacing + lineHeight + 4;
    h += double(input.state.workers.size()) * (spacing + lineHeight);
    return h;
}

std::optional<QRectF> SessionWorkersDisclosurePainter::rectOf(Part part, const Input& input, const QRectF& bounds)
{
    const QRectF content = workersDisclosureContent(input, bounds);
    if (part == Part::header) {
        const QFontMetricsF m(workersDisclosureHeaderFont());
        double w = m.horizontalAdvance(headerText(input)) + 4;
        // Room for the spinner, a 5-point gap and a 10-point arc, so that a press on it counts as
        // the header.
        if (input.state.loading) w += 5 + 10;
        return QRectF(content.left(), content.top(), std::min(w, content.width()), headerHeight);
    }
    if (!input.state.expanded || !input.state.error) return std::nullopt;
    const QFontMetricsF m(workersDisclosureLineFont());
    const QFontMetricsF rm(workersDisclosureLineFont(QFont::DemiBold));
    // The message stops 60 points short of the content's end to leave room for Retry: in 300
    // points of content a long message gets 240, and the button starts at 248.
    const double errorWidth = std::min(m.horizontalAdvance(*input.state.error), content.width() - 60);
    const double top = content.top() + headerHeight + spacing;
    return QRectF(content.left() + errorWidth + 8, top, rm.horizontalAdvance(kWorkersDisclosureRetry) + 14, lineHeight + 4);
}

std::optional<SessionWorkersDisclosurePainter::Part>
SessionWorkersDisclosurePainter::hitTest(const Input& input, const QRectF& bounds, const QPointF& point)
{
    // The two rectangles cannot overlap, as the header ends at 18 and Retry starts at 22. Without
    // an open state and a failure Retry has no rectangle, so it cannot be hit.
    for (Part part : {Part::retry, Part::header})
        if (const auto r = rectOf(part, input, bounds); r && r->contains(point)) return part;
    return std::nullopt;
}

void SessionWorkersDisclosurePainter::paint(QPainter& painter, const Input& input, const QRectF& bounds, double spinnerPhase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = workersDisclosureContent(input, bounds);
    const QColor secondary = SystemColors::secondary.resolve(input.scheme);

    // Header.
    painter.setFont(workersDisclosureHeaderFont());
    painter.setPen(secondary);
    // The header has a rectangle in every state, so this can be dereferenced; the one for Retry
    // below relies on the open state and the error being checked first.
    const QRectF header = *rectOf(Part::header, input, bounds);
    const QString title = headerText(input);
    const QFontMetricsF hm(painter.font());
    painter.drawText(QRectF(header.left(), header.top(), content.width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     hm.elidedText(title, Qt::ElideRight, content.width()));
    if (input.state.loading) {
        const double x = header.left() + hm.horizontalAdvance(title) + 5;
        const QRectF arc(x, header.center().y() - 5, 10, 10);
        painter.setPen(QPen(secondary, 1.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign turns
        // the spinner clockwise: a phase of 0.25 gives -1440, a quarter turn. The arc spans three
        // quarters of the circle.
        painter.drawArc(arc, int(-spinnerPhase * 360 * 16), 270 * 16);
    }
    if (!input.state.expanded) {
        painter.restore();
        return;
    }

    double y = content.top() + headerHeight + spacing;
    if (input.state.error) {
        const QRectF retry = *rectOf(Part::retry, input, bounds);
        painter.setFont(workersDisclosureLineFont());
        painter.setPen(ConsolePalette::danger.resolve(input.scheme));
        const QFontMetricsF m(painter.font());
        painter.drawText(QRectF(content.left(), y, retry.left() - content.left() - 8, lineHeight + 4),
                         Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(*input.state.error, Qt::ElideRight, retry.left() - content.left() - 8));
        painter.setPen(QPen(ConsolePalette::line.resolve(input.scheme), 1));
        painter.setBrush(ConsolePalette::panelRaised.resolve(input.scheme));
        painter.drawRoundedRect(retry.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(ConsolePalette::text.resolve(input.scheme));
        painter.setFont(workersDisclosureLineFont(QFont::DemiBold));
        painter.drawText(retry, Qt::AlignCenter, kWorkersDisclosureRetry);
        // With a failure the first worker line starts 22 + 23 = 45 points below the top, without
        // one at 22.
        y += lineHeight + 4 + spacing;
    }

    const QFont typeFont = workersDisclosureLineFont(QFont::DemiBold);
    const QFont textFont = workersDisclosureLineFont();
    const QFontMetricsF tm(typeFont);
    const QFontMetricsF xm(textFont);
    const QColor accent = RedesignPalette::accent.resolve(input.scheme);
    const double left = content.left() + 10;
    for (const SessionWorker& worker : input.state.workers) {
        const QString type = SessionTypes::toString(worker.type);
        painter.setFont(typeFont);
        painter.setPen(accent);
        const double typeWidth = tm.horizontalAdvance(type);
        painter.drawText(QRectF(left, y, typeWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, type);
        painter.setFont(textFont);
        painter.setPen(secondary);
        const double textLeft = left + typeWidth + 5;
        // Clamped because a long type on a narrow rail can push textLeft past the right edge.
        const double available = std::max(0.0, content.right() - textLeft);
        painter.drawText(QRectF(textLeft, y, available, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         xm.elidedText(lineText(worker), Qt::ElideMiddle, available));
        y += lineHeight + spacing;
    }
    painter.restore();
}

} // namespace tolvane
