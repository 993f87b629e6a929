/*
 * Lays out, paints and hit-tests one session row of the rail without a widget. layout() turns a
 * row and a width into a list of pieces, each with a kind, an id, a rectangle from the row's own
 * top left corner and often a text; paint(), moving() and hitTest() then walk that list. Colours
 * and animation state are read from the row again while painting, so a layout must be used with
 * the row it was made from. height() adds up the same lines without building pieces, and the two
 * must be changed together. Text widths and line heights come from per-thread caches shared by all
 * rows.
 */
#include "TolvaneKit/components/rail/CompactSessionRailRowPainter.h"

#include "TolvaneKit/components/rail/MachineDisplayIcon.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/rail/ContinuityBadge.h"
#include "TolvaneKit/components/rail/LiveActivityDot.h"
#include "TolvaneKit/components/rail/RailSpinner.h"
#include "TolvaneKit/components/rail/RailTextLine.h"
#include "TolvaneKit/components/rail/ResumeBadge.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {

constexpr double compactRowSpacing = 3;
constexpr double compactRowStatusSpacing = 5;
// Side of the square kept for most marks, and also the least height of the status line, so a row
// keeps its height when marks come and go.
constexpr double compactRowMarkFrame = 20;
constexpr double compactRowMachineIcon = 13;
constexpr double compactRowSpinner = 10;

/// A text's width, rounded up. Most texts of a row recur on many rows (the
/// relative time, the status word, machine and CLI names, separators), so
/// widths are kept per font and text: laying out a long list shapes each
/// recurring text once instead of once per row.
double compactRowAdvance(const QFont& font, const QString& text)
{
    // One table per thread, so no lock is needed. The font is part of the key because the same
    // word is measured in several weights and sizes.
    thread_local QHash<std::pair<QFont, QString>, double> widths;
    std::pair<QFont, QString> key(font, text);
    if (const auto it = widths.constFind(key); it != widths.constEnd()) return *it;
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    // Unique texts (titles) would grow it without end: start again past a bound.
    if (widths.size() >= 4096) widths.clear();
    // Inserted after the possible clear, so the width just measured is kept even when the table
    // starts again.
    widths.insert(std::move(key), width);
    return width;
}

/// `text` elided to `width`; a text whose width (from compactRowAdvance) fits
/// is returned as it is, without shaping it again.
QString compactRowElided(const QFont& font, const QString& text, double width, double natural)
{
    // `natural` must have been measured with the same font and cover the text alone; a caller
    // whose item includes an icon takes the icon and its gap off first.
    if (natural <= width) return text;
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

/// A font's line height, rounded up. A layout pass asks it of every row
/// for the same few fonts, and metrics made afresh look the font up each
/// time, so each font's is kept.
double compactRowLineHeight(const QFont& font)
{
    thread_local QHash<QFont, double> heights;
    if (const auto it = heights.constFind(font); it != heights.constEnd()) return *it;
    const double height = std::ceil(QFontMetricsF(font).height());
    // A row uses a handful of fonts, so this bound is reached only if sizes keep changing.
    // Clearing costs no more than measuring the fonts again.
    if (heights.size() >= 64) heights.clear();
    heights.insert(font, height);
    return height;
}

/// Height of `text` wrapped to `width`, at most `lines` lines.
double compactRowWrappedHeight(const QFont& font, const QString& text, double width, int lines)
{
    const QFontMetricsF fm(font);
    // The width is kept at 1 or more so that a very narrow row still gives a usable rectangle, and
    // the 10000 leaves the text free to wrap downwards. The cap comes after: with a line height of
    // 14 and two lines allowed, a text wrapping to 42 is reported as 28.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 10000), Qt::TextWordWrap, text);
    return std::min(std::ceil(r.height()), std::ceil(fm.height() * lines));
}

QColor compactRowSecondary(ColorScheme scheme)
{
    return RedesignPalette::muted.resolve(scheme);
}

} // namespace

// Returns the first match, or null. The pointer leads into this layout's own list and ends with
// it. Separators carry an empty id, so they cannot be told apart this way.
const CompactSessionRailRowPainter::Piece* CompactSessionRailRowPainter::Layout::find(const QString& id) const
{
    for (const CompactSessionRailRowPainter::Piece& p : pieces)
        if (p.id == id) return &p;
    return nullptr;
}

// Some kinds occur more than once in a row: separators do, and the detail note and the agent
// detail share one kind. This gives the first in layout order, so use the id to reach a particular
// one.
const CompactSessionRailRowPainter::Piece* CompactSessionRailRowPainter::Layout::find(CompactSessionRailRowPainter::Kind kind) const
{
    for (const CompactSessionRailRowPainter::Piece& p : pieces)
        if (p.kind == kind) return &p;
    return nullptr;
}

QFont CompactSessionRailRowPainter::titleFont(std::optional<double> titleSizeOverride)
{
    return DesignFont::system(titleSizeOverride.value_or(15.5), QFont::Medium);
}

QFont CompactSessionRailRowPainter::detailFont(QFont::Weight weight)
{
    return DesignFont::system(12.5, weight);
}

QFont CompactSessionRailRowPainter::captionFont(QFont::Weight weight)
{
    return DesignFont::system(11, weight);
}

QColor CompactSessionRailRowPainter::updateBlue(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(63, 167, 255) : QColor(23, 100, 196);
}

QColor CompactSessionRailRowPainter::pinColor()
{
    return QColor(255, 189, 0);
}

QColor CompactSessionRailRowPainter::feedbackBlue()
{
    return QColor(63, 167, 255);
}

// Takes the time text from the row for `now` and hands it on. The other overload lets a caller
// that already has the text pass it in.
CompactSessionRailRowPainter::Layout CompactSessionRailRowPainter::layout(const CompactSessionRailRow& row, double width,
                                                                          const QDateTime& now,
                                                                          std::optional<double> titleSizeOverride)
{
    return layout(row, width, now, row.shownRelativeTime(now), titleSizeOverride);
}

// Must give the same number as the height of layout() for the same row and width. The title and
// the time play no part, since the title line has a fixed height and does not wrap. Any change to
// a line's condition, padding or font has to be made in both places.
double CompactSessionRailRowPainter::height(const CompactSessionRailRow& row, double width)
{
    // The lines `layout` stacks, in its order and with its spacing.
    const SessionRailRowModel model = row.model();
    const QFont caption = captionFont();
    double y = SessionRailRowMetrics::titleLineHeight + compactRowSpacing;
    y += std::max(compactRowLineHeight(detailFont()), compactRowMarkFrame);
    // The gap is added before a line and not after it, so the last line leaves no empty space
    // below. A line of 14 with a top padding of 2 adds 3 + 2 + 14 = 19.
    const auto line = [&y](double height, double topPadding = 0) { y += compactRowSpacing + topPadding + height; };
    if (model.typeBadge) line(compactRowLineHeight(DesignFont::system(9, QFont::Bold)) + 4);
    const bool restarting = row.restartFeedback && *row.restartFeedback == QStringLiteral("Restarting…");
    if (row.showsRestartNowButton()) {
        QFont bold = DesignFont::callout();
        bold.setWeight(QFont::DemiBold);
        line(compactRowLineHeight(bold) + 16, 4);
    }
    // While restarting, a spinner of 10 and a gap of 6 stand before the text, so it wraps to 16
    // less: 184 in a row of 200. Measuring at the full width could miss a second line.
    if (const auto feedback = row.feedbackLine())
        line(compactRowWrappedHeight(caption, *feedback, width - (restarting ? compactRowSpinner + 6 : 0), 2), 2);
    if (const auto message = row.restartStateMessage()) {
        const QFont buttonFont = captionFont(QFont::DemiBold);
        const double buttonW = row.showsResumeButton() ? compactRowAdvance(buttonFont, QStringLiteral("Resume it")) + 16 : 0;
        const double indent = row.restartInFlight ? compactRowSpinner + 6 : 0;
        // What the spinner and the button leave for the message, but at least 20, so that a narrow
        // row does not wrap to a zero or negative width.
        const double textW = std::max(20.0, width - indent - (buttonW > 0 ? buttonW + 6 : 0));
        line(std::max(compactRowWrappedHeight(caption, *message, textW, 2),
                      buttonW > 0 ? compactRowLineHeight(buttonFont) + 6 : 0.0),
             2);
    }
    if (SessionRailRowModel::showsContinuityLine(row.continuity)) line(compactRowLineHeight(caption));
    if (row.detailNote) line(compactRowLineHeight(caption));
    if (row.agentDetail) line(compactRowLineHeight(caption));
    return std::ceil(y);
}

// Builds the pieces from top to bottom, with `y` as the running edge. Their order matters: paint()
// draws in list order and hitTest() returns the first hit. `now` is not read here because the time
// arrives as finished text.
CompactSessionRailRowPainter::Layout CompactSessionRailRowPainter::layout(const CompactSessionRailRow& row, double width,
                                                                          const QDateTime& now, const QString& shownTime,
                                                                          std::optional<double> titleSizeOverride)
{
    Q_UNUSED(now);
    Layout out;
    out.width = width;
    const SessionRailRowModel model = row.model();
    const QFont title = titleFont(titleSizeOverride);
    const QFont detail = detailFont();
    const QFont detailBold = detailFont(QFont::DemiBold);
    const QFont caption = captionFont();
    const QFont timeFont = captionFont();

    // Title line.
    const double lineH = SessionRailRowMetrics::titleLineHeight;
    const QString& time = shownTime;
    const double timeW = std::min(width, compactRowAdvance(timeFont, time));
    const double dotW = LiveActivityDot::size;
    // The time keeps its full width and the title gives way. The 12 is two gaps of 6 around the
    // dot. In a row of 200 with a time of 30 and a dot of 8, the title gets 150, the dot starts at
    // 156 and the time at 170, ending at 200.
    const double titleW = std::max(0.0, width - timeW - dotW - 12);
    const double titleNatural = compactRowAdvance(title, row.title);
    const double titleShown = std::min(titleW, titleNatural);
    out.pieces.append({CompactSessionRailRowPainter::Kind::title, QStringLiteral("rail-session-title"), QRectF(0, 0, titleW, lineH),
                       compactRowElided(title, row.title, titleW, titleNatural)});
    Q_UNUSED(titleShown);
    const double dotX = titleW + 6;
    // Every row has a dot; only its id tells whether the session has a status. paint() makes the
    // same test to choose the colour.
    out.pieces.append({CompactSessionRailRowPainter::Kind::statusDot,
                       model.status ? QStringLiteral("rail-status-dot") : QStringLiteral("rail-status-dot-saved"),
                       QRectF(dotX, (lineH - dotW) / 2, dotW, dotW), {}});
    out.pieces.append({CompactSessionRailRowPainter::Kind::time, QStringLiteral("rail-relative-time"), QRectF(dotX + dotW + 6, 0, timeW, lineH), time});
    double y = lineH + compactRowSpacing;

    // Status line: the leading group, then the marks.
    const double statusH = std::max(compactRowLineHeight(detail), compactRowMarkFrame);
    // One entry of the status line before it has a place. `natural` is the full width wanted,
    // including an icon or spinner and its gap, so a machine name of 60 asks for 13 + 4 + 60 = 77.
    // `priority` decides who gives way when the line is too narrow.
    struct Item {
        CompactSessionRailRowPainter::Kind kind;
        QString id;
        double natural;
        QString text;
        int priority; // 3 fixed, 2 machine, 0 detail
    };
    QList<Item> lead;
    // The restarting indicator takes the place of the status word, so a row has one or the other,
    // or neither when it has no status.
    if (row.showsRestartingIndicator()) {
        const QString text = QStringLiteral("Restarting…");
        lead.append({CompactSessionRailRowPainter::Kind::restarting, QStringLiteral("rail-activity-restarting"),
                     compactRowSpinner + 4 + compactRowAdvance(detailBold, text), text, 3});
    } else if (model.status) {
        // A pulsing word that is not calm is drawn semibold. paint() tests the same condition, and
        // the two must agree or the word is measured in one weight and drawn in another.
        const QFont& f = (model.status->pulses && !model.status->calmPulse) ? detailBold : detail;
        lead.append({CompactSessionRailRowPainter::Kind::statusWord, row.activityIdentifier(), compactRowAdvance(f, model.status->label),
                     model.status->label, 3});
    }
    if (row.machineName) {
        if (model.status) lead.append({CompactSessionRailRowPainter::Kind::separator, {}, compactRowAdvance(detail, QStringLiteral("·")), QStringLiteral("·"), 3});
        lead.append({CompactSessionRailRowPainter::Kind::machineName, QStringLiteral("rail-machine"),
                     compactRowMachineIcon + 4 + compactRowAdvance(detail, *row.machineName), *row.machineName, 2});
    }
    if (row.machineName || model.status)
        lead.append({CompactSessionRailRowPainter::Kind::separator, {}, compactRowAdvance(detail, QStringLiteral("·")), QStringLiteral("·"), 3});
    // Added even when the text is empty, so the list has at least one entry. An empty detail gets
    // the width 0, and the separator before it is then left out below.
    lead.append({CompactSessionRailRowPainter::Kind::detail, QStringLiteral("rail-detail"), compactRowAdvance(detail, row.detail), row.detail, 0});
    if (const auto label = row.trimmedModelLabel()) {
        lead.append({CompactSessionRailRowPainter::Kind::separator, {}, compactRowAdvance(detail, QStringLiteral("·")), QStringLiteral("·"), 3});
        lead.append({CompactSessionRailRowPainter::Kind::model, QStringLiteral("rail-model"), compactRowAdvance(detail, *label), *label, 0});
    }

    QList<Item> marks;
    using Mark = SessionRailRowModel::DetailMark;
    // Marks keep their full width and sit after the leading group; the texts before them shrink
    // instead. The order of these tests is the order on screen.
    if (model.detailMarks.contains(Mark::resumeOnRestart))
        marks.append({CompactSessionRailRowPainter::Kind::resumeBadge, QStringLiteral("rail-resume-badge"), ResumeBadge::side, {}, 3});
    if (model.detailMarks.contains(Mark::updatePending) && row.continuity) {
        // A queued restart becomes a chip with a label, 6 wider than its text on each side.
        // Otherwise the piece has no text, and paint() takes that as the sign to draw an arrow.
        if (SessionRailRowModel::showsRestartQueuedChip(row.continuity)) {
            const QString label = ContinuityRowPresentation::updateLabel(*row.continuity);
            marks.append({CompactSessionRailRowPainter::Kind::updateMark, QStringLiteral("rail-restart-queued"),
                          compactRowAdvance(DesignFont::system(10, QFont::DemiBold), label) + 12, label, 3});
        } else {
            marks.append({CompactSessionRailRowPainter::Kind::updateMark, QStringLiteral("rail-update-pending"), compactRowMarkFrame, {}, 3});
        }
    }
    if (model.detailMarks.contains(Mark::handoff))
        marks.append({CompactSessionRailRowPainter::Kind::handoffMark, QStringLiteral("handoff-mark"), compactRowMarkFrame, {}, 3});
    if (model.detailMarks.contains(Mark::attached))
        marks.append({CompactSessionRailRowPainter::Kind::attachedMark, QStringLiteral("rail-attached"), 12, {}, 3});

    double fixed = 0;
    double machineNatural = 0;
    double flexNatural = 0;
    for (const Item& item : lead) {
        if (item.priority == 3) fixed += item.natural;
        else if (item.priority == 2) machineNatural += item.natural;
        else flexNatural += item.natural;
    }
    // Counts a gap between all neighbours, including separators that may be dropped later. Five
    // entries reserve 4 * 5 = 20, so dropping one can leave the line shorter than planned but not
    // longer.
    fixed += compactRowStatusSpacing * std::max<qsizetype>(0, lead.size() - 1);
    double marksW = 0;
    for (const Item& m : marks) marksW += m.natural;
    // Gaps between the marks plus one before the first. Two marks of 20 take 20 + 20 + 5 + 5 = 50.
    if (!marks.isEmpty()) marksW += compactRowStatusSpacing * double(marks.size() - 1) + compactRowStatusSpacing;
    // What is left for the texts that may shrink, shared out by rank: the machine name first, then
    // the detail, then the model label. With room for 100 and wishes of 60, 70 and 30, the machine
    // gets 60, the detail 40 and the model nothing.
    const double room = std::max(0.0, width - fixed - marksW);
    const double machineW = std::min(machineNatural, room);
    double flexRoom = std::max(0.0, room - machineW);
    QList<double> widths;
    for (const Item& item : lead) {
        double w = item.natural;
        if (item.priority == 2) w = machineW;
        else if (item.priority == 0) {
            // Runs in list order, so an earlier text takes its share before a later one; putting
            // the model before the detail would reverse which of them shrinks first.
            w = std::min(item.natural, flexRoom);
            flexRoom -= w;
        }
        widths.append(w);
    }
    // A separator shows only before something that is drawn; what gave way to nothing takes no room.
    double x = 0;
    bool placed = false;
    for (qsizetype i = 0; i < lead.size(); ++i) {
        const Item& item = lead.at(i);
        double w = widths.at(i);
        // Looks at the width of the next entry, not its text, because a long text may have been
        // squeezed to 0. In the example above, the separator before the model is skipped.
        if (item.kind == CompactSessionRailRowPainter::Kind::separator && (i + 1 >= lead.size() || widths.at(i + 1) <= 0))
            continue;
        // The gap goes before an entry and only once something has been drawn, so the line starts
        // at 0 and a squeezed entry adds no space. Its piece is still listed, with an empty
        // rectangle.
        if (placed && w > 0) x += compactRowStatusSpacing;
        const QRectF r(x, y, w, statusH);
        if (item.kind == CompactSessionRailRowPainter::Kind::machineName) {
            // The machine makes two pieces. The icon piece carries the icon's identifier as its
            // text, and the name piece spans both, so paint() must skip 17 before writing the
            // name.
            const double iconW = std::min(compactRowMachineIcon, w);
            out.pieces.append({CompactSessionRailRowPainter::Kind::machineIcon, QStringLiteral("rail-machine-icon"),
                               QRectF(x, y + (statusH - compactRowMachineIcon) / 2, iconW, compactRowMachineIcon),
                               row.machineIconIdentifier()});
            // Takes the icon and gap off both the given and the natural width. An entry of 77
            // squeezed to 57 leaves 40 for a name of 60, which is then elided.
            const double textW = std::max(0.0, w - compactRowMachineIcon - 4);
            out.pieces.append({item.kind, item.id, r,
                               compactRowElided(detail, item.text, textW, item.natural - compactRowMachineIcon - 4)});
        } else if (item.priority == 0) {
            out.pieces.append({item.kind, item.id, r, compactRowElided(detail, item.text, w, item.natural)});
        } else {
            out.pieces.append({item.kind, item.id, r, item.text});
        }
        if (w > 0) {
            x += w;
            placed = true;
        }
    }
    if (!marks.isEmpty()) x += compactRowStatusSpacing;
    for (const Item& m : marks) {
        // A labelled chip is 16 high, the other marks fill the 20 frame; both are centred on the
        // line.
        const double h = m.kind == CompactSessionRailRowPainter::Kind::updateMark && !m.text.isEmpty() ? 16 : compactRowMarkFrame;
        out.pieces.append({m.kind, m.id, QRectF(x, y + (statusH - h) / 2, m.natural, h), m.text});
        x += m.natural + compactRowStatusSpacing;
    }
    y += statusH;

    // Adds a full line below the current one, using the same spacing as the lambda in height().
    // Afterwards `y` is the bottom of the new line, which the resume button below depends on.
    const auto line = [&](CompactSessionRailRowPainter::Kind kind, const QString& id, double height, double left, double w, const QString& text,
                          double topPadding = 0) {
        y += compactRowSpacing + topPadding;
        out.pieces.append({kind, id, QRectF(left, y, w, height), text});
        y += height;
    };
    if (model.typeBadge) {
        const QFont chip = DesignFont::system(9, QFont::Bold);
        line(CompactSessionRailRowPainter::Kind::typeChip, QStringLiteral("rail-type-chip"), compactRowLineHeight(chip) + 4, 0,
             compactRowAdvance(chip, *model.typeBadge) + 10, *model.typeBadge);
    }
    const bool restarting = row.restartFeedback && *row.restartFeedback == QStringLiteral("Restarting…");
    if (row.showsRestartNowButton()) {
        const QFont callout = DesignFont::callout();
        QFont bold = callout;
        bold.setWeight(QFont::DemiBold);
        const QString text = restarting ? QStringLiteral("Restarting…") : QStringLiteral("Restart now");
        // The 28 is the 14 of side padding that paint() takes off at each end. While restarting,
        // 16 more holds the spinner and its gap.
        const double w = compactRowAdvance(bold, text) + 28 + (restarting ? compactRowSpinner + 6 : 0);
        line(CompactSessionRailRowPainter::Kind::restartNowButton, QStringLiteral("rail-restart-now"), compactRowLineHeight(bold) + 16, 0, w, text, 4);
    }
    if (const auto feedback = row.feedbackLine()) {
        // The indent only affects the measured height. The piece keeps the full width, and paint()
        // moves the text past the spinner.
        const double indent = restarting ? compactRowSpinner + 6 : 0;
        line(CompactSessionRailRowPainter::Kind::feedback, QStringLiteral("rail-restart-feedback"),
             compactRowWrappedHeight(caption, *feedback, width - indent, 2), 0, width, *feedback, 2);
    }
    if (const auto message = row.restartStateMessage()) {
        const QFont buttonFont = captionFont(QFont::DemiBold);
        const double buttonW = row.showsResumeButton() ? compactRowAdvance(buttonFont, QStringLiteral("Resume it")) + 16 : 0;
        const double indent = row.restartInFlight ? compactRowSpinner + 6 : 0;
        const double textW = std::max(20.0, width - indent - (buttonW > 0 ? buttonW + 6 : 0));
        const double h = std::max(compactRowWrappedHeight(caption, *message, textW, 2),
                                  buttonW > 0 ? compactRowLineHeight(buttonFont) + 6 : 0.0);
        // The line is as high as the taller of message and button. The piece spans the whole
        // width, under the button too; paint() shortens the text by looking the button up.
        line(CompactSessionRailRowPainter::Kind::restartState, QStringLiteral("rail-session-restart-state"), h, 0, width, *message, 2);
        if (buttonW > 0) {
            const double bh = compactRowLineHeight(buttonFont) + 6;
            // `y` is already at the bottom of the line, so y - h is its top. With a line of 28 and
            // a button of 20, the button starts 4 below that top and ends at the row's right edge.
            out.pieces.append({CompactSessionRailRowPainter::Kind::resumeButton, QStringLiteral("rail-resume-it"),
                               QRectF(width - buttonW, y - h + (h - bh) / 2, buttonW, bh), QStringLiteral("Resume it")});
        }
    }
    // Has no text, because the badge is drawn from the row's continuity value. Only its height and
    // place are settled here.
    if (SessionRailRowModel::showsContinuityLine(row.continuity))
        line(CompactSessionRailRowPainter::Kind::continuity, QStringLiteral("rail-continuity"), compactRowLineHeight(caption), 0, width, {});
    if (row.detailNote)
        line(CompactSessionRailRowPainter::Kind::note, QStringLiteral("rail-detail-note"), compactRowLineHeight(caption), 0, width,
             QFontMetricsF(caption).elidedText(*row.detailNote, Qt::ElideRight, width));
    if (row.agentDetail)
        line(CompactSessionRailRowPainter::Kind::note, QStringLiteral("rail-agent-detail"), compactRowLineHeight(caption), 0, width,
             QFontMetricsF(caption).elidedText(*row.agentDetail, Qt::ElideRight, width));
    out.height = std::ceil(y);
    return out;
}

void CompactSessionRailRowPainter::paintMachineIcon(QPainter& painter, const QRectF& rect, const QString& identifier,
                                                    const QColor& color)
{
    MachineDisplayIcon::paint(painter, rect, identifier, color);
}

// Draws the pieces at `origin` with the state from `row`. The layout must come from the same row
// in the same state: the status word, for one, reads the status without a test, since layout()
// adds that piece only when there is one.
void CompactSessionRailRowPainter::paint(QPainter& painter, const QPointF& origin, const CompactSessionRailRow& row,
                                         const Layout& layout, ColorScheme scheme, const Motion& motion,
                                         const MachineIconPainter& machineIcon)
{
    const SessionRailRowModel model = row.model();
    const QColor secondary = compactRowSecondary(scheme);
    painter.save();
    painter.translate(origin);
    // Multiplied with the opacity already set, so a row at 0.5 inside a view painted at 0.5 comes
    // out at 0.25. restore() at the end undoes this and the translation.
    painter.setOpacity(painter.opacity() * row.opacity());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Sets font and pen each time, because the cases between texts change the painter's pen and
    // leave it changed.
    const auto text = [&painter](const QRectF& r, const QFont& font, const QColor& color, const QString& s,
                                 int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine) {
        painter.setFont(font);
        painter.setPen(color);
        RailTextLine::draw(painter, r, flags, s);
    };
    const bool restarting = row.restartFeedback && *row.restartFeedback == QStringLiteral("Restarting…");
    for (const CompactSessionRailRowPainter::Piece& p : layout.pieces) {
        switch (p.kind) {
        case CompactSessionRailRowPainter::Kind::title:
            text(p.rect, titleFont(), (model.titleIsLive ? RedesignPalette::statusLive : RedesignPalette::muted).resolve(scheme),
                 p.text);
            break;
        case CompactSessionRailRowPainter::Kind::statusDot: {
            const QColor color = model.status ? RedesignPalette::status(model.status->tint).resolve(scheme)
                                              : RedesignPalette::statusSaved.resolve(scheme);
            // A row without a status has a steady dot in the saved colour. Otherwise the look
            // depends on the pulse flags and on reduced motion, and moving() asks with the same
            // arguments, so repaints match what is drawn.
            const auto look = model.status ? LiveActivityDot::look(model.status->pulses, model.status->calmPulse,
                                                                   motion.reduceMotion)
                                           : LiveActivityDot::Look::steady;
            LiveActivityDot::paint(painter, p.rect, color, look, motion.active, scheme, motion.wallMs);
            break;
        }
        case CompactSessionRailRowPainter::Kind::time: text(p.rect, captionFont(), secondary, p.text); break;
        case CompactSessionRailRowPainter::Kind::statusWord: {
            const QColor tint = RedesignPalette::status(model.status->tint).resolve(scheme);
            if (model.status->pulses && !model.status->calmPulse)
                WorkingWord::paint(painter, p.rect, p.text, detailFont(QFont::DemiBold), tint, motion.wallMs, true,
                                   motion.active && !motion.reduceMotion);
            else text(p.rect, detailFont(), tint, p.text);
            break;
        }
        case CompactSessionRailRowPainter::Kind::restarting: {
            // The spinner is centred on the line at the left end, and the text starts 14 further
            // on, as measured in layout().
            const QRectF spin(p.rect.left(), p.rect.center().y() - compactRowSpinner / 2, compactRowSpinner, compactRowSpinner);
            RailSpinner::paint(painter, spin, secondary, motion.wallMs);
            text(p.rect.adjusted(compactRowSpinner + 4, 0, 0, 0), detailFont(QFont::DemiBold),
                 RedesignPalette::text.resolve(scheme), p.text);
            break;
        }
        case CompactSessionRailRowPainter::Kind::separator: text(p.rect, detailFont(), secondary, p.text); break;
        case CompactSessionRailRowPainter::Kind::machineIcon: {
            QColor color = secondary;
            // For a row whose title is not live, the icon colour loses its saturation but keeps
            // its lightness and alpha, giving a grey of the same strength.
            if (!model.titleIsLive) color = QColor::fromHslF(0, 0, color.lightnessF(), color.alphaF());
            // An icon squeezed to no width is not drawn. A painter passed in by the caller takes
            // precedence over the built-in drawing, and both receive the identifier stored as the
            // piece's text.
            if (p.rect.width() > 0) {
                if (machineIcon) machineIcon(painter, p.rect, p.text, color);
                else paintMachineIcon(painter, p.rect, p.text, color);
            }
            break;
        }
        case CompactSessionRailRowPainter::Kind::machineName:
            text(p.rect.adjusted(compactRowMachineIcon + 4, 0, 0, 0), detailFont(), secondary, p.text);
            break;
        case CompactSessionRailRowPainter::Kind::detail:
        case CompactSessionRailRowPainter::Kind::model: text(p.rect, detailFont(), secondary, p.text); break;
        case CompactSessionRailRowPainter::Kind::resumeBadge: ResumeBadge{row.resumeOnRestart}.paint(painter, p.rect, scheme); break;
        case CompactSessionRailRowPainter::Kind::updateMark: {
            const QColor blue = updateBlue(scheme);
            // Text means the queued chip, a rounded wash with a centred label; no text means a
            // bare arrow, inset by 5 so that the frame of 20 leaves a symbol of 10.
            if (!p.text.isEmpty()) {
                QColor wash = blue;
                wash.setAlphaF(0.14f);
                painter.setPen(Qt::NoPen);
                painter.setBrush(wash);
                painter.drawRoundedRect(p.rect, p.rect.height() / 2, p.rect.height() / 2);
                text(p.rect, DesignFont::system(10, QFont::DemiBold), blue, p.text, Qt::AlignCenter | Qt::TextSingleLine);
            } else {
                SymbolIcon::paint(painter, p.rect.adjusted(5, 5, -5, -5), QStringLiteral("arrow.down"), blue);
            }
            break;
        }
        case CompactSessionRailRowPainter::Kind::handoffMark:
            SymbolIcon::paint(painter, p.rect.adjusted(5, 5, -5, -5), QStringLiteral("arrow.left.arrow.right"), secondary);
            break;
        case CompactSessionRailRowPainter::Kind::attachedMark:
            // This frame is 12 wide and 20 high, so an inset of 1 at the sides leaves a width of
            // 10, the same as the other symbols.
            SymbolIcon::paint(painter, p.rect.adjusted(1, 0, -1, 0), QStringLiteral("smallcircle.filled.circle"), secondary);
            break;
        case CompactSessionRailRowPainter::Kind::typeChip: {
            const QColor accent = RedesignPalette::accent.resolve(scheme);
            QColor wash = accent;
            wash.setAlphaF(0.12f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(p.rect, p.rect.height() / 2, p.rect.height() / 2);
            // The accent serves as ink on dark; on light a darker brown is used over the same pale
            // accent wash.
            QColor ink = scheme == ColorScheme::dark ? accent : QColor(138, 90, 0);
            text(p.rect, DesignFont::system(9, QFont::Bold), ink, p.text, Qt::AlignCenter | Qt::TextSingleLine);
            break;
        }
        case CompactSessionRailRowPainter::Kind::restartNowButton: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(pinColor());
            painter.drawRoundedRect(p.rect, 10, 10);
            QRectF inner = p.rect.adjusted(14, 0, -14, 0);
            if (restarting) {
                RailSpinner::paint(painter,
                                   QRectF(inner.left(), inner.center().y() - compactRowSpinner / 2, compactRowSpinner,
                                          compactRowSpinner),
                                   Qt::black, motion.wallMs);
                // The text starts 16 further right to clear the spinner, using the room layout()
                // added to the button for this state.
                inner.setLeft(inner.left() + compactRowSpinner + 6);
            }
            QFont bold = DesignFont::callout();
            bold.setWeight(QFont::DemiBold);
            text(inner, bold, Qt::black, p.text);
            break;
        }
        case CompactSessionRailRowPainter::Kind::feedback: {
            QRectF r = p.rect;
            if (restarting) {
                // The text is aligned to the top and may wrap, so the spinner sits beside the
                // first line, 2 below the top, and is not centred on the whole block.
                RailSpinner::paint(painter, QRectF(r.left(), r.top() + 2, compactRowSpinner, compactRowSpinner),
                                   feedbackBlue(), motion.wallMs);
                r.setLeft(r.left() + compactRowSpinner + 6);
            }
            text(r, captionFont(), feedbackBlue(), p.text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            break;
        }
        case CompactSessionRailRowPainter::Kind::restartState: {
            QRectF r = p.rect;
            if (row.restartInFlight) {
                RailSpinner::paint(painter, QRectF(r.left(), r.top() + 2, compactRowSpinner, compactRowSpinner),
                                   secondary, motion.wallMs);
                r.setLeft(r.left() + compactRowSpinner + 6);
            }
            // Ends the message 6 before the button, which is the width layout() wrapped it to.
            // Without a button it runs to the right edge.
            if (const CompactSessionRailRowPainter::Piece* button = layout.find(CompactSessionRailRowPainter::Kind::resumeButton)) r.setRight(button->rect.left() - 6);
            text(r, captionFont(), secondary, p.text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
            break;
        }
        case CompactSessionRailRowPainter::Kind::resumeButton: {
            painter.setPen(QPen(RedesignPalette::line2.resolve(scheme), 1));
            painter.setBrush(RedesignPalette::surface.resolve(scheme));
            // Moved in by half a point so that the border of 1 lies wholly inside the piece's
            // rectangle.
            painter.drawRoundedRect(p.rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            text(p.rect, captionFont(QFont::DemiBold), RedesignPalette::text.resolve(scheme), p.text,
                 Qt::AlignCenter | Qt::TextSingleLine);
            break;
        }
        case CompactSessionRailRowPainter::Kind::continuity:
            ContinuityBadge::paint(painter, p.rect, row.continuity, captionFont(), scheme, motion.wallMs);
            break;
        case CompactSessionRailRowPainter::Kind::note: text(p.rect, captionFont(), secondary, p.text); break;
        }
    }
    painter.restore();
}

// Lists the parts of a row that need repainting for animation, each with its frame interval, so
// that a still row costs nothing. The conditions mirror those in paint(); an animation added there
// without an entry here would stand still between other repaints.
QList<CompactSessionRailRowPainter::Moving> CompactSessionRailRowPainter::moving(const CompactSessionRailRow& row,
                                                                               const Layout& layout, const Motion& motion)
{
    QList<Moving> out;
    if (!motion.active) return out;
    const SessionRailRowModel model = row.model();
    for (const CompactSessionRailRowPainter::Piece& p : layout.pieces) {
        switch (p.kind) {
        case CompactSessionRailRowPainter::Kind::statusDot:
            if (model.status) {
                const LiveActivityDot::Look look =
                    LiveActivityDot::look(model.status->pulses, model.status->calmPulse, motion.reduceMotion);
                // Steady dots are left out. A calm pulse has a frame interval of its own, apart
                // from that of a working dot.
                if (look != LiveActivityDot::Look::steady)
                    out.append({p.rect, model.status->calmPulse ? calmDotFrameMs : workingDotFrameMs});
            }
            break;
        case CompactSessionRailRowPainter::Kind::statusWord:
            // Reduced motion stops the shimmer, as in paint(), but the spinners below are still
            // listed with it on.
            if (model.status && model.status->pulses && !model.status->calmPulse && !motion.reduceMotion)
                out.append({p.rect, shimmerFrameMs});
            break;
        case CompactSessionRailRowPainter::Kind::restarting:
            // Only the strip holding the spinner is listed, so the text beside it is not redrawn
            // at each frame. It has the full height because the spinner is centred in the line.
            out.append({QRectF(p.rect.left(), p.rect.top(), compactRowSpinner, p.rect.height()), spinnerFrameMs});
            break;
        case CompactSessionRailRowPainter::Kind::continuity: {
            const auto presentation = ContinuityRowPresentation::make(row.continuity);
            if (presentation && presentation->spinner)
                out.append({QRectF(p.rect.left(), p.rect.top(), compactRowSpinner, p.rect.height()), spinnerFrameMs});
            break;
        }
        // Both show a spinner while restarting. Here the whole piece is listed, unlike the narrow
        // strips used for the other spinners.
        case CompactSessionRailRowPainter::Kind::restartNowButton:
        case CompactSessionRailRowPainter::Kind::feedback:
            if (row.restartFeedback && *row.restartFeedback == QStringLiteral("Restarting…"))
                out.append({p.rect, spinnerFrameMs});
            break;
        case CompactSessionRailRowPainter::Kind::restartState:
            // The spinner starts 2 below the top and is 10 high, so it ends at 12; a strip 12 wide
            // and 14 high covers it with a little to spare.
            if (row.restartInFlight)
                out.append({QRectF(p.rect.left(), p.rect.top(), compactRowSpinner + 2, compactRowSpinner + 4), spinnerFrameMs});
            break;
        default: break;
        }
    }
    return out;
}

// The same rectangles without their intervals, in layout order. Empty when motion is not active.
QList<QRectF> CompactSessionRailRowPainter::movingRects(const CompactSessionRailRow& row, const Layout& layout,
                                                        const Motion& motion)
{
    QList<QRectF> out;
    for (const Moving& m : moving(row, layout, motion)) out.append(m.rect);
    return out;
}

// `point` is measured from the row's top left corner, so the origin given to paint() must be taken
// off first. Only the kinds listed here answer; a point over other pieces gives null. The result
// points into `layout` and must not outlive it.
const CompactSessionRailRowPainter::Piece* CompactSessionRailRowPainter::hitTest(const Layout& layout, const QPointF& point)
{
    for (const CompactSessionRailRowPainter::Piece& p : layout.pieces) {
        switch (p.kind) {
        case CompactSessionRailRowPainter::Kind::updateMark:
        case CompactSessionRailRowPainter::Kind::handoffMark:
        case CompactSessionRailRowPainter::Kind::restartNowButton:
        case CompactSessionRailRowPainter::Kind::resumeButton:
            if (p.rect.contains(point)) return &p;
            break;
        default: break;
        }
    }
    return nullptr;
}

} // namespace tolvane
