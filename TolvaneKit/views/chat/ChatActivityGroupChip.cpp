/*
 * Paints a group of activity steps as one widget: a capsule header and, when expanded, the step
 * rows, the receipts and a "show all" line. Which parts are open lives in the shared chip states;
 * a click changes those states, and the resulting signal makes the chip drop its cached layout and
 * report its new size. Rows are plain rectangles in that cache, used by painting and by clicks
 * alike, and a step's drawing object is built only while it is needed. Two owned tasks cause
 * repaints, one while chevrons turn and one while a live header pulses.
 */
#include "TolvaneKit/views/chat/ChatActivityGroupChip.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"
#include "TolvaneKit/models/chat/ChatActivityChipRules.h"
#include "TolvaneKit/models/chat/ChatActivityGroups.h"
#include "TolvaneKit/models/presentation/SessionProviderActivity.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/chat/ChatActivityChipStates.h"
#include "TolvaneKit/views/chat/ChatActivityDisclosure.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace tolvane {

namespace {

QFont chatChipFont(const QWidget* widget, double size, bool semibold = false)
{
    QFont f = widget->font();
    f.setPointSizeF(size * 0.75);
    if (semibold) f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

// Null states give a chip that stays collapsed and ignores clicks. A null clock falls back to the
// system clock, and a null gate leaves the pulse ungated.
ChatActivityGroupChip::ChatActivityGroupChip(ChatActivityChipStates* states, Clock* clock, WorkingAnimationGate* gate,
                                             QWidget* parent)
    : QWidget(parent)
    , m_states(states)
    , m_clock(clock ? clock : Clock::system())
    , m_gate(gate)
{
    setObjectName(QStringLiteral("chat-activity-group-chip"));
    setCursor(Qt::PointingHandCursor);
    if (m_states) {
        connect(m_states, &ChatActivityChipStates::chipChanged, this, &ChatActivityGroupChip::follow);
        connect(m_states, &ChatActivityChipStates::settingChanged, this, [this] {
            // The setting can change what expanded() answers, so the chip goes through follow as
            // after a toggle. A group with a userExpanded value is left as it is.
            if (m_group && m_states && !m_states->userExpanded(m_group->id())) follow(m_group->id());
        });
        connect(m_states, &ChatActivityChipStates::workingChanged, this, [this] {
            // The working flag matters here for a trailing group alone. The header text may change
            // but its height is fixed, so a repaint is enough and the cached layout stays valid.
            if (!m_group || !m_group->isTrailing) return;
            recomputeHeader();
            syncPulse();
            syncAccessibility();
            update();
        });
    }
    if (m_gate) connect(m_gate, &WorkingAnimationGate::activeChanged, this, [this] { syncPulse(); });
}

ChatActivityGroupChip::~ChatActivityGroupChip()
{
    m_pulse.cancel();
    m_ease.cancel();
}

bool ChatActivityGroupChip::stepOpen(const QString& eventID) const
{
    return m_group && m_states && m_states->isStepOpen(m_group->id(), eventID);
}

// Gives the angle of a chevron that is still turning, or nothing when it is at rest. The empty key
// stands for the group's own header, any other key is a step's event id. An entry whose time is up
// already counts as at rest, even if the ease task has not erased it yet.
std::optional<double> ChatActivityGroupChip::turningAngle(const QString& key, bool expanded) const
{
    // Turns belong to the group they were started in. A chip that was given another group must not
    // apply them to its new rows.
    if (!m_group || m_turnsGroup != m_group->id()) return std::nullopt;
    const auto it = m_turns.constFind(key);
    if (it == m_turns.constEnd()) return std::nullopt;
    const qint64 elapsed = m_clock->uptimeMs() - it->startMs;
    if (elapsed >= ChatActivityChipRules::toggleEaseMs) return std::nullopt;
    return ChatActivityChipRules::chevronAngle(it->from, expanded, elapsed);
}

double ChatActivityGroupChip::chevronAngle() const
{
    const bool open = isExpanded();
    return turningAngle(QString(), open).value_or(open ? 90 : 0);
}

double ChatActivityGroupChip::stepChevronAngle(const QString& eventID) const
{
    const bool open = stepOpen(eventID);
    return turningAngle(eventID, open).value_or(open ? 90 : 0);
}

void ChatActivityGroupChip::startTurn(const QString& key, double fromAngle)
{
    if (!m_group) return;
    if (m_turnsGroup != m_group->id()) {
        m_turns.clear();
        m_turnsGroup = m_group->id();
    }
    // A second click during a turn replaces the entry. The caller passes the angle shown at that
    // moment, so the chevron reverses from there without a jump.
    m_turns.insert(key, Turn{fromAngle, m_clock->uptimeMs()});
    if (m_easeRunning) return; // the running ease takes it
    m_easeRunning = true;
    // The chip can be destroyed while the task sleeps, so the loop holds a guarded pointer and
    // checks it after each wait. The clock is copied out so that the wait itself does not go
    // through the chip.
    QPointer<ChatActivityGroupChip> self(this);
    Clock* clock = m_clock;
    m_ease = OwnedTask::start(this, QStringLiteral("activity chip ease"),
                              [self, clock](CancellationToken token) -> QCoro::Task<void> {
                                  while (self && !token.isCancelled()) {
                                      co_await clock->sleepFor(16, token);
                                      if (!self || token.isCancelled()) co_return;
                                      const qint64 now = clock->uptimeMs();
                                      // Finished turns are dropped before the repaint, so the last
                                      // frame draws their chevrons at the exact rest angle.
                                      for (auto it = self->m_turns.begin(); it != self->m_turns.end();)
                                          it = now - it->startMs >= ChatActivityChipRules::toggleEaseMs ? self->m_turns.erase(it)
                                                                                                       : std::next(it);
                                      self->update();
                                      if (self->m_turns.isEmpty()) {
                                          // Clearing the flag lets the next startTurn launch a new
                                          // task; left set, later turns would be recorded but
                                          // never animated.
                                          self->m_easeRunning = false;
                                          co_return;
                                      }
                                  }
                              });
}

void ChatActivityGroupChip::setGroup(const ChatActivityGroup& group)
{
    // The order matters: the header text is computed first because the accessible name reads it,
    // and the layout is dropped because its cache is keyed by width alone and would otherwise keep
    // the old group's rows.
    m_group = group;
    recomputeHeader();
    invalidate();
    syncPulse();
    syncAccessibility();
    updateGeometry();
    update();
}

bool ChatActivityGroupChip::isExpanded() const
{
    return m_group && m_states && m_states->expanded(m_group->id());
}

bool ChatActivityGroupChip::isLive() const
{
    return m_group && ChatActivityChipRules::live(*m_group, m_states && m_states->isWorking());
}

QString ChatActivityGroupChip::headerText() const
{
    return m_headerText;
}

void ChatActivityGroupChip::recomputeHeader()
{
    // The summary reads every step of the group: once per change, not per paint.
    m_headerText = m_group ? ChatActivityChipRules::accessibilityLabelText(*m_group, m_states && m_states->isWorking())
                           : QString();
    // Measured with the same 13 size that paintEvent draws with, since headerRect sizes the
    // capsule from this width.
    m_headerTextWidth = QFontMetrics(chatChipFont(this, 13)).horizontalAdvance(m_headerText);
}

bool ChatActivityGroupChip::showsShowAll() const
{
    // isExpanded() is true only with non-null states, so m_states can be used after it without
    // another check. shownStepIDs relies on the same rule.
    return m_group && isExpanded()
           && ChatActivityChipRules::showsShowAll(m_group->events.size(), m_states->showAll(m_group->id()));
}

QString ChatActivityGroupChip::showAllTitle() const
{
    return m_group ? ChatActivityChipRules::showAllTitle(m_group->events.size()) : QString();
}

QStringList ChatActivityGroupChip::shownStepIDs() const
{
    QStringList ids;
    if (!m_group || !isExpanded()) return ids;
    const qsizetype first = ChatActivityChipRules::firstShownStep(m_group->events.size(), m_states->showAll(m_group->id()));
    for (qsizetype i = first; i < m_group->events.size(); ++i) ids.append(m_group->events.at(i).eventID);
    return ids;
}

QStringList ChatActivityGroupChip::receiptTexts() const
{
    QStringList texts;
    if (!m_group || !isExpanded()) return texts;
    for (const SessionConversationEvent& r : m_group->receipts) texts.append(ChatActivityChipRules::receiptText(r));
    return texts;
}

void ChatActivityGroupChip::invalidate()
{
    // No real width is -1, so the next layout() call rebuilds the rows.
    m_layout.width = -1;
}

// Computes the vertical position of each shown row and keeps the result for one width. Whatever
// else affects heights, such as an opened step or a new group, must call invalidate(). The
// returned reference points into the cache, so a later call with another width overwrites what it
// refers to.
const ChatActivityGroupChip::Layout& ChatActivityGroupChip::layout(int width) const
{
    if (m_layout.width == width) return m_layout;
    Layout l;
    l.width = width;
    int y = topPadding + headerHeight;
    if (m_group && isExpanded()) {
        const QString id = m_group->id();
        const qsizetype count = m_group->events.size();
        l.first = ChatActivityChipRules::firstShownStep(count, m_states->showAll(id));
        l.tops.reserve(size_t(count - l.first));
        l.heights.reserve(size_t(count - l.first));
        for (qsizetype i = l.first; i < count; ++i) {
            // The gap comes before each step, so the first one keeps its distance from the header.
            // With both steps collapsed, the second top lies 36 plus rowSpacing below the first.
            y += rowSpacing;
            l.tops.push_back(y);
            // Collapsed steps are one fixed line; only open ones are measured.
            const int h = m_states->isStepOpen(id, m_group->events.at(i).eventID) ? disclosure(i).height(width, this)
                                                                                  : ChatActivityDisclosure::headerHeight;
            l.heights.push_back(h);
            y += h;
        }
        // This is the end of the last step, before any gap. paintEvent adds rowSpacing ahead of
        // each receipt, which gives the same total as the next line.
        l.receiptsTop = y;
        y += int(m_group->receipts.size()) * (receiptHeight + rowSpacing);
        if (ChatActivityChipRules::showsShowAll(count, m_states->showAll(id))) {
            // showAllTop is set only when the line is shown; a negative value tells showAllRect
            // and paintEvent that there is none.
            y += rowSpacing;
            l.showAllTop = y;
            y += showAllHeight;
        }
    }
    l.total = y;
    m_layout = std::move(l);
    return m_layout;
}

// Builds a step's drawing object from the event and the current open state. The index counts in
// the group's whole event list, not among the shown rows, so callers add l.first to a row number.
// m_group must be set.
ChatActivityDisclosure ChatActivityGroupChip::disclosure(qsizetype index) const
{
    const SessionConversationEvent& e = m_group->events.at(index);
    ChatActivityDisclosure d(ChatActivityChipRules::stepTitle(e), ChatActivityChipRules::stepSymbol(e),
                             SessionProviderActivity::preview(e), ChatActivityChipRules::stepText(e),
                             e.type == QLatin1String("assistant.thinking"), false);
    const bool open = stepOpen(e.eventID);
    d.setExpanded(open);
    // Without a running turn this passes no angle, and the disclosure then uses its rest angle of
    // 90 or 0.
    d.setChevronAngle(turningAngle(e.eventID, open));
    return d;
}

int ChatActivityGroupChip::heightForWidth(int width) const
{
    return layout(width).total;
}

QSize ChatActivityGroupChip::sizeHint() const
{
    // Before the first layout the widget may have no width yet, so the height is worked out for
    // 400.
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QRect ChatActivityGroupChip::headerRect() const
{
    if (!m_group) return {};
    // Adds up the padding, gear, gaps, text and chevron that paintEvent lays out. A text 100 wide
    // gives a capsule of 159, in which paintEvent leaves 103 for the text, so it is not cut. A
    // narrower chip limits the capsule, and the text is then elided.
    const int w = std::min(width(), 10 + 12 + 6 + m_headerTextWidth + 4 + 6 + 11 + 10);
    return QRect(0, topPadding, std::max(w, 60), headerHeight);
}

QRect ChatActivityGroupChip::stepHeaderRect(const QString& eventID) const
{
    if (!m_group || !isExpanded()) return {};
    const Layout& l = layout(width());
    for (size_t i = 0; i < l.tops.size(); ++i) {
        // tops holds the shown steps alone, so the row number is shifted by l.first to reach its
        // event.
        if (m_group->events.at(l.first + qsizetype(i)).eventID == eventID)
            return QRect(0, l.tops[i], width(), ChatActivityDisclosure::headerHeight);
    }
    return {};
}

QRect ChatActivityGroupChip::showAllRect() const
{
    const Layout& l = layout(width());
    if (l.showAllTop < 0) return {};
    return QRect(10, l.showAllTop, std::min(width() - 10, 160), showAllHeight);
}

void ChatActivityGroupChip::follow(const QString& groupID)
{
    // The states are shared and report changes by group id, so changes to other groups are ignored
    // here.
    if (!m_group || m_group->id() != groupID) return;
    invalidate();
    syncAccessibility();
    updateGeometry();
    update();
    // Sent after the cache is dropped, so a listener that asks for the height at once gets the new
    // one.
    Q_EMIT resized(groupID);
}

void ChatActivityGroupChip::syncAccessibility()
{
    setAccessibleName(headerText());
    setAccessibleDescription(isExpanded() ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
}

// Starts or stops the repaint task so that it runs only while the group is live and the gate, if
// there is one, is active. Call it after any change to either.
void ChatActivityGroupChip::syncPulse()
{
    const bool pulse = isLive() && (!m_gate || m_gate->isActive());
    // Without a change the running task is kept; restarting it on each setGroup would keep putting
    // off its next tick.
    if (pulse == m_pulsing) return;
    m_pulsing = pulse;
    m_pulse.cancel();
    // One repaint at the switch, because a stopped pulse must be redrawn at full opacity and no
    // later tick would do it.
    update(headerRect());
    if (!pulse) return;
    QPointer<ChatActivityGroupChip> self(this);
    Clock* clock = m_clock;
    m_pulse = OwnedTask::start(this, QStringLiteral("activity chip pulse"),
                               [self, clock](CancellationToken token) -> QCoro::Task<void> {
                                   while (self && !token.isCancelled()) {
                                       co_await clock->sleepFor(200, token);
                                       if (!self || token.isCancelled()) co_return;
                                       // The tick carries no phase. paintEvent derives the opacity
                                       // from the clock's current time, so a late or skipped tick
                                       // does not shift the rhythm.
                                       self->update(self->headerRect());
                                   }
                               });
}

void ChatActivityGroupChip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void ChatActivityGroupChip::paintEvent(QPaintEvent* event)
{
    if (!m_group) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = RedesignPalette::muted.resolve(this);
    const QColor tertiary = RedesignPalette::dim.resolve(this);
    const QRect header = headerRect();

    if (event->rect().intersects(header)) {
        // The saved state keeps the pulse's opacity and the chevron's rotation from reaching the
        // steps painted further down.
        painter.save();
        if (m_pulsing)
            painter.setOpacity(WorkingOpacityPulse::opacity(pulseLowOpacity, pulseDurationMs,
                                                            m_clock->now().toMSecsSinceEpoch()));
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(header), header.height() / 2.0, header.height() / 2.0);
        QColor fill = secondary;
        fill.setAlphaF(0.14);
        painter.fillPath(capsule, fill);
        int x = header.left() + 10;
        SymbolIcon::paint(painter, QRectF(x, header.top() + 8, 12, 12), QStringLiteral("gearshape"), secondary);
        x += 12 + 6;
        const int chevron = 11;
        const QRect text(x, header.top(), std::max(0, header.right() - 10 - chevron - 6 - x), header.height());
        const QFont f = chatChipFont(this, 13);
        // A live header can be still: when the gate is inactive the group remains live while
        // m_pulsing is false, and that flag is handed on to the word's painter.
        if (isLive()) {
            WorkingWord::paint(painter, QRectF(text), headerText(), f, secondary, m_clock->now().toMSecsSinceEpoch(), true,
                               m_pulsing);
        } else {
            painter.setFont(f);
            painter.setPen(secondary);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                             QFontMetrics(f).elidedText(headerText(), Qt::ElideRight, text.width()));
        }
        painter.translate(header.right() - 10 - chevron / 2.0, header.center().y() + 0.5);
        painter.rotate(chevronAngle());
        SymbolIcon::paint(painter, QRectF(-chevron / 2.0, -chevron / 2.0, chevron, chevron), QStringLiteral("chevron.right"),
                          tertiary);
        painter.restore();
    }
    if (!isExpanded()) return;

    const Layout& l = layout(width());
    const QRect dirty = event->rect();
    // Only the steps that meet the dirty rectangle are built and drawn.
    const auto begin = std::upper_bound(l.tops.begin(), l.tops.end(), dirty.top());
    // Steps back one row from the first top below the dirty area, since the row before it may
    // reach into it. With tops 40, 80 and 120 and a dirty top of 90, the search stops at 120 and
    // painting starts at the row at 80.
    size_t first = begin == l.tops.begin() ? 0 : size_t(begin - l.tops.begin()) - 1;
    for (size_t i = first; i < l.tops.size() && l.tops[i] <= dirty.bottom(); ++i) {
        const QRect row(0, l.tops[i], width(), l.heights[i]);
        // The row stepped back to may end above the dirty area, so it is checked before its texts
        // are built.
        if (!row.intersects(dirty)) continue;
        ++m_builtRows;
        disclosure(l.first + qsizetype(i)).paint(painter, row, this);
    }
    painter.setFont(chatChipFont(this, 12));
    painter.setPen(tertiary);
    // Walks all receipts even when few are visible, because each position follows from the one
    // before; text is drawn only for those in the dirty area.
    int y = l.receiptsTop;
    for (const SessionConversationEvent& receipt : m_group->receipts) {
        y += rowSpacing;
        const QRect row(10, y, width() - 10, receiptHeight);
        if (row.intersects(dirty))
            painter.drawText(row, Qt::AlignVCenter | Qt::AlignLeft, ChatActivityChipRules::receiptText(receipt));
        y += receiptHeight;
    }
    if (l.showAllTop >= 0) painter.drawText(showAllRect(), Qt::AlignVCenter | Qt::AlignLeft, showAllTitle());
}

// Turns a click into a change of the shared states. It does not lay anything out itself: follow()
// does that when the states report the change.
void ChatActivityGroupChip::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (!m_group || !m_states || event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    const QString id = m_group->id();
    if (headerRect().contains(p)) {
        // The angle has to be read before the state changes. For a closed chip it is 0 and the
        // turn runs towards 90; read afterwards it would already be 90 and nothing would seem to
        // move.
        const double from = chevronAngle();
        m_states->setUserExpanded(id, !isExpanded());
        startTurn(QString(), from);
        return;
    }
    if (!isExpanded()) return;
    if (showAllRect().contains(p)) {
        m_states->setShowAll(id);
        return;
    }
    const Layout& l = layout(width());
    // Finds the last row whose top is at or above the click. A click above the first row matches
    // none and is dropped.
    const auto it = std::upper_bound(l.tops.begin(), l.tops.end(), p.y());
    if (it == l.tops.begin()) return;
    const size_t i = size_t(it - l.tops.begin()) - 1;
    const QPoint local(p.x(), p.y() - l.tops[i]);
    // Clicks in the gap after a row, or below the last step on a receipt, end here. With a row at
    // 40 that is 36 high, a click at 78 is 38 into it and hits nothing.
    if (local.y() >= l.heights[i]) return;
    const qsizetype index = l.first + qsizetype(i);
    const ChatActivityDisclosure d = disclosure(index);
    switch (d.hitTest(local, width(), this)) {
    case ChatActivityDisclosure::Hit::header: {
        // The id is copied because the toggle leads to follow(), which drops the cached layout; l
        // must not be relied on after that call.
        const QString step = m_group->events.at(index).eventID;
        const double from = stepChevronAngle(step);
        m_states->toggleStep(id, step);
        startTurn(step, from);
        break;
    }
    // The whole text goes out with the signal, so the receiver does not need the short-lived
    // disclosure object.
    case ChatActivityDisclosure::Hit::open: Q_EMIT openFullText(d.title(), d.text()); break;
    case ChatActivityDisclosure::Hit::none: break;
    }
}

} // namespace tolvane
