/*
 * Turns the latest activity reading into one line of glyph, text, phrase and elapsed time, and
 * keeps it current while it may move. New readings, surface flags, gate signals and the ticker all
 * lead to refresh(), which derives the line again from the stored inputs and the clock, updates
 * the child widgets and ends in syncTicker(). The ticker in turn calls refresh() after each sleep,
 * so the two form a loop that ends once the line, the surface or the gate no longer allows it.
 */
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"

#include "TolvaneKit/components/ChatGlassFrame.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/TerminalCaretGlyph.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/animation/WorkingOpacityPulse.h"
#include "TolvaneKit/models/animation/WorkingSchedule.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace tolvane {

namespace {

// Plain text format keeps markup characters in a label's text literal instead of letting Qt detect
// them as rich text.
QLabel* chatActivityIndicatorLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    return label;
}

} // namespace

/// The pause symbol of a waiting reading, or the helper wait dot (0.30 to
/// 1.00 over 2.8 s while animations may run, still at full opacity otherwise).
class ChatActivityIndicator::Glyph final : public QWidget {
public:
    Glyph(Clock* clock, QWidget* parent)
        : QWidget(parent)
        , m_clock(clock)
    {
        setObjectName(QStringLiteral("chat-activity-glyph"));
        setFixedSize(14, 14);
    }
    void set(bool dot, bool animate, const QColor& ink)
    {
        m_dot = dot;
        m_animate = animate;
        m_ink = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_dot) {
            SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("pause.circle"), m_ink);
            return;
        }
        // The phase comes from the clock's absolute time, so no start time is stored and a repaint
        // at any moment lands on the same curve.
        const double t = WorkingClock::referenceSeconds(m_clock->now());
        // The sine swings the opacity by 0.35 around 0.65: at t = 0.7 s it is 1.00, at t = 2.1 s
        // it is 0.30, and at 2.8 s the cycle starts again.
        painter.setOpacity(m_animate ? 0.65 + 0.35 * std::sin(2 * M_PI * t / 2.8) : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ink);
        painter.drawEllipse(QRectF(rect()).center(), 3.5, 3.5);
    }

private:
    Clock* m_clock;
    bool m_dot = false;
    bool m_animate = false;
    QColor m_ink;
};

// A null clock falls back to the system clock before any child is built, since the caret and the
// glyph receive m_clock. The closing refresh() sets visibility and ticking from the initial
// reading, so the widget is consistent before setReading() is first called.
ChatActivityIndicator::ChatActivityIndicator(Clock* clock, WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_gate(gate)
    , m_frame(new ChatGlassFrame(ChatGlassFrame::Shape::capsule, 0, this))
{
    setObjectName(QStringLiteral("chat-activity-indicator"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 0);
    outer->addWidget(m_frame);

    auto* content = new QWidget(m_frame);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_caret = new TerminalCaretGlyph(0, false, false, true, RedesignPalette::text.resolve(this), m_clock, content);
    m_caret->setObjectName(QStringLiteral("chat-activity-caret"));
    m_glyph = new Glyph(m_clock, content);
    m_text = chatActivityIndicatorLabel(content, QStringLiteral("chat-activity-text"));
    QFont bold = m_text->font();
    bold.setWeight(QFont::DemiBold);
    m_text->setFont(bold);
    m_phrase = chatActivityIndicatorLabel(content, QStringLiteral("chat-activity-phrase"));
    // The ignored width hint, with the stretch of 1 below, gives the phrase only the room left
    // over, so a long phrase does not widen the capsule.
    m_phrase->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_elapsed = chatActivityIndicatorLabel(content, QStringLiteral("chat-activity-elapsed"));
    QFont digits = m_elapsed->font();
    digits.setFamily(QStringLiteral("monospace"));
    digits.setStyleHint(QFont::Monospace);
    m_elapsed->setFont(digits);
    m_elapsed->setAccessibleName(QString());
    row->addWidget(m_caret);
    row->addWidget(m_glyph);
    row->addWidget(m_text);
    row->addWidget(m_phrase, 1);
    row->addWidget(m_elapsed);
    m_frame->setContent(content);
    m_frame->setContentMargins(14, 7, 14, 7);

    if (m_gate) {
        connect(m_gate, &WorkingAnimationGate::activeChanged, this, [this] { refresh(); });
        connect(m_gate, &WorkingAnimationGate::typingChanged, this, [this] { refresh(); });
    }
    // The label palettes and the caret's tint hold colours already resolved for one scheme, so
    // they must be resolved again when the appearance changes.
    connect(Appearance::instance(), &Appearance::changed, this, [this] {
        m_caret->setTint(RedesignPalette::text.resolve(this));
        applyInk();
    });
    refresh();
}

ChatActivityIndicator::~ChatActivityIndicator()
{
    m_tick.cancel();
}

void ChatActivityIndicator::setReading(const SessionChatActivity& activity, const QDateTime& receivedAt,
                                       const QString& provider, const std::optional<QDateTime>& workingSince)
{
    m_activity = activity;
    m_receivedAt = receivedAt;
    m_provider = provider;
    m_workingSince = workingSince;
    refresh();
}

void ChatActivityIndicator::setSurfaceFlags(bool tabActive, bool chatShown, bool surfaceVisible)
{
    if (m_tabActive == tabActive && m_chatShown == chatShown && m_surfaceVisible == surfaceVisible) return;
    m_tabActive = tabActive;
    m_chatShown = chatShown;
    m_surfaceVisible = surfaceVisible;
    refresh();
}

// Judged from the owner's flags and not from QWidget::isVisible(): refresh() hides this widget
// when there is no line, and a test of its own visibility would then keep it hidden.
bool ChatActivityIndicator::surfaceVisible() const
{
    return m_tabActive && m_chatShown && m_surfaceVisible;
}

qint64 ChatActivityIndicator::tickMs() const
{
    return m_line ? 1000 : 10'000;
}

void ChatActivityIndicator::applyInk()
{
    if (!m_line) return;
    using State = SessionChatActivity::State;
    const DynamicColor& ink = m_line->state == State::waiting_on_helpers ? RedesignPalette::statusWorking
                              : m_line->state == State::working          ? RedesignPalette::text
                                                                         : RedesignPalette::muted;
    for (QLabel* label : {m_text, m_phrase, m_elapsed}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink.resolve(this));
        label->setPalette(palette);
    }
}

void ChatActivityIndicator::refresh()
{
    ++m_refreshes;
    const QDateTime now = m_clock->now();
    std::optional<ChatWorkingIndicatorModel> line;
    if (surfaceVisible()) {
        const SessionChatActivity current = m_activity.current(now, m_receivedAt);
        line = ChatWorkingIndicatorModel::make(current, m_provider, m_workingSince, now);
    }
    // Compared before m_line is overwritten. A line that returns after an absence always counts as
    // changed, so texts left in the hidden labels are replaced before they show again.
    const bool changed = line != m_line;
    m_line = line;
    setVisible(m_line.has_value());
    if (m_line && changed) {
        using State = SessionChatActivity::State;
        const bool working = m_line->state == State::working;
        const bool helpers = m_line->state == State::waiting_on_helpers;
        m_caret->setVisible(working);
        m_glyph->setVisible(!working);
        applyInk();
        m_text->setText(m_line->text);
        m_phrase->setText(m_line->phrase);
        m_phrase->setVisible(!m_line->phrase.isEmpty());
        m_elapsed->setText(m_line->elapsed);
        m_elapsed->setVisible(!m_line->elapsed.isEmpty());
        // The elapsed time is left out of the spoken name, so the name does not depend on the
        // running seconds.
        QStringList said;
        if (!m_line->text.isEmpty()) said << m_line->text;
        if (!m_line->phrase.isEmpty()) said << m_line->phrase;
        setAccessibleName(said.join(QStringLiteral(". ")));
        setCursor(helpers ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(helpers ? QStringLiteral("Opens the Helpers tab") : QString());
    } else if (m_line) {
        m_elapsed->setText(m_line->elapsed);
    }
    // A missing gate, or one destroyed since (the QPointer is then null), counts as permission to
    // animate.
    const bool animate = m_line && (!m_gate || (m_gate->isActive() && !m_gate->isTyping()));
    m_caret->setAnimated(animate);
    m_caret->setPhase(WorkingClock::referenceSeconds(now));
    if (m_line) {
        const bool helpers = m_line->state == SessionChatActivity::State::waiting_on_helpers;
        m_glyph->set(helpers, animate,
                     helpers ? RedesignPalette::statusWorking.resolve(this) : RedesignPalette::muted.resolve(this));
    }
    // Comes last because the ticker's condition reads the m_line set above.
    syncTicker();
}

void ChatActivityIndicator::syncTicker()
{
    const bool run = m_line.has_value() && surfaceVisible() && (!m_gate || (m_gate->isActive() && !m_gate->isTyping()));
    // Lets the running loop call refresh() on each tick without cancelling and restarting itself.
    // When a refresh inside the loop finds that ticking must end, the cancel below is seen by the
    // loop's own check.
    if (run == m_ticking) return;
    m_ticking = run;
    m_tick.cancel();
    if (!run) return;
    // The coroutine can resume after the widget is gone, so it holds a guarded pointer, and its
    // own copy of the clock pointer to avoid reaching through the widget.
    QPointer<ChatActivityIndicator> self(this);
    Clock* clock = m_clock;
    m_tick = OwnedTask::start(this, QStringLiteral("activity indicator tick"),
                              [self, clock](CancellationToken token) -> QCoro::Task<void> {
                                  while (self && !token.isCancelled()) {
                                      // Ticks fall on whole seconds of the wall clock.
                                      const qint64 ms = clock->now().toMSecsSinceEpoch();
                                      // The wait is 1 to 1000 ms: at 250 ms past a second it is
                                      // 750, and exactly on a second it is 1000, never 0, so the
                                      // loop cannot spin. The added 1000 handles times before the
                                      // epoch, where % gives a negative remainder: -250 becomes
                                      // 750 and the wait 250.
                                      const qint64 wait = 1000 - (((ms % 1000) + 1000) % 1000);
                                      co_await clock->sleepFor(wait, token);
                                      // Both may have changed during the sleep, so they are
                                      // checked again before the widget is touched.
                                      if (!self || token.isCancelled()) co_return;
                                      self->refresh();
                                  }
                              });
}

void ChatActivityIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt delivers the release to the widget that took the press even when the pointer has left it;
    // the rect test lets the owner drag off to abandon the click.
    if (m_line && m_line->state == SessionChatActivity::State::waiting_on_helpers && rect().contains(event->pos()))
        Q_EMIT helpersRequested();
    QWidget::mouseReleaseEvent(event);
}

} // namespace tolvane
