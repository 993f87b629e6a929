/*
 * Follows one outgoing send and shows its stage as a caption over either a bar or a sweep. Both
 * change signals lead to refresh, which reads stage and entry afresh and sets the whole line from
 * them. As the caption also depends on elapsed time, refresh starts a short ticking task that
 * calls refresh again. m_ticking keeps that task single, and m_ticks cancels it when the line is
 * hidden, destroyed or left without an entry.
 */
#include "TolvaneKit/views/chat/OutgoingSendProgressLine.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/views/chat/SweepLine.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

OutgoingSendProgressLine::OutgoingSendProgressLine(QString clientEventID, OutgoingSendProgress* sends,
                                                   AttachmentProgressCenter* center, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_id(std::move(clientEventID))
    , m_sends(sends ? sends : &OutgoingSendProgress::shared())
    , m_center(center ? center : &AttachmentProgressCenter::shared())
    , m_clock(clock ? clock : Clock::system())
    , m_caption(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_sweep(new SweepLine(this, m_clock))
{
    setObjectName(QStringLiteral("chat-send-progress"));
    setMaximumWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    QFont font = m_caption->font();
    font.setPixelSize(12);
    m_caption->setFont(font);
    // Keeps a machine name that contains markup from being read as rich text.
    m_caption->setTextFormat(Qt::PlainText);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(3);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_sweep);
    connect(m_sends, &OutgoingSendProgress::entriesChanged, this, &OutgoingSendProgressLine::refresh);
    connect(m_center, &AttachmentProgressCenter::changed, this, &OutgoingSendProgressLine::refresh);
    refresh();
}

OutgoingSendProgressLine::~OutgoingSendProgressLine()
{
    m_ticks.cancel();
}

// Any stage but uploading gets the sending caption. The percentage needs more than 2 s and is
// truncated: at 2.5 s a fraction of 0.456 gives 45%, and 100% appears only at a full 1.0. An
// invalid start time counts as 0 s elapsed.
QString OutgoingSendProgressLine::caption(const OutgoingSendStage& stage, const OutgoingSendProgress::Entry& entry,
                                          const QDateTime& now)
{
    if (stage.kind != OutgoingSendStage::Kind::uploading)
        return QStringLiteral("Sending to %1…").arg(entry.machineName);
    const double elapsed = entry.startedAt.isValid() ? entry.startedAt.msecsTo(now) / 1000.0 : 0;
    if (elapsed <= 2) return QStringLiteral("Uploading…");
    const double fraction = std::isfinite(stage.fraction) ? std::clamp(stage.fraction, 0.0, 1.0) : 0.0;
    return QStringLiteral("Uploading… %1%").arg(qint64(std::trunc(fraction * 100)));
}

// NaN would pass through clamp unchanged, so non-finite fractions become 0 first and then show as
// 0.03, which is 30 on the bar's scale of 1000.
double OutgoingSendProgressLine::barValue(const OutgoingSendStage& stage)
{
    if (stage.kind == OutgoingSendStage::Kind::failed) return 1;
    const double fraction = std::isfinite(stage.fraction) ? std::clamp(stage.fraction, 0.0, 1.0) : 0.0;
    return std::max(fraction, 0.03);
}

QString OutgoingSendProgressLine::captionText() const
{
    // The label keeps its last text after the entry is gone, hence the check.
    return m_hasEntry ? m_caption->text() : QString();
}

bool OutgoingSendProgressLine::showsSweep() const
{
    // isHidden looks at the sweep's own flag, so the answer holds even while a parent is not
    // shown.
    return m_hasEntry && !m_sweep->isHidden();
}

// Also runs while the line is hidden, which is how it reappears once an entry exists. Showing it
// can call refresh again through showEvent; that nested call finds the line already shown, so it
// goes no deeper.
void OutgoingSendProgressLine::refresh()
{
    const std::optional<OutgoingSendStage> stage = m_sends->stage(m_id, m_center->progress());
    const auto entry = m_sends->entries().constFind(m_id);
    m_hasEntry = stage && entry != m_sends->entries().constEnd();
    setVisible(m_hasEntry);
    if (!m_hasEntry) {
        // hideEvent does not come if the line was not on screen, so the ticks are stopped here
        // too.
        m_ticks.cancel();
        m_ticking = false;
        return;
    }
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    m_caption->setPalette(palette);
    m_caption->setText(caption(*stage, *entry, m_clock->now()));
    const bool delivering = stage->kind == OutgoingSendStage::Kind::delivering;
    m_bar->setVisible(!delivering);
    m_sweep->setVisible(delivering);
    m_sweep->setRunning(delivering && isVisible());
    m_bar->setValue(int(std::lround(barValue(*stage) * 1000)));
    setAccessibleName(m_caption->text());
    // The ticks call refresh themselves; without the m_ticking check each one could start another
    // task.
    if (stage->kind == OutgoingSendStage::Kind::uploading && !m_ticking && isVisible()) startTicks();
}

void OutgoingSendProgressLine::startTicks()
{
    const auto entry = m_sends->entries().constFind(m_id);
    if (entry == m_sends->entries().constEnd()) return;
    // At 700 ms the first tick is due at (700 / 500 + 1) * 500 = 1000 ms, then 1500, 2000 and
    // 2500. The last one matters most: at exactly 2 s the caption still has no percentage.
    const qint64 elapsedMs = entry->startedAt.msecsTo(m_clock->now());
    if (elapsedMs > 2500) return;
    m_ticking = true;
    // The previous token may already be cancelled, so each run gets its own.
    m_ticks = CancellationToken();
    OwnedTask::start(
        this, QStringLiteral("send progress ticks"),
        [this, clock = m_clock, elapsedMs](CancellationToken token) -> QCoro::Task<void> {
            // Ticks on whole half seconds of the send, until 2.5 s have passed.
            qint64 next = (elapsedMs / 500 + 1) * 500;
            while (next <= 2500) {
                // Looked up again on each pass, since the entries can change while the task
                // sleeps.
                const auto entry = m_sends->entries().constFind(m_id);
                if (entry == m_sends->entries().constEnd()) co_return;
                // Measured from the start of the send, so a late wake-up shortens the next wait
                // instead of adding up; an overdue tick waits 0.
                const qint64 wait = std::max<qint64>(0, next - entry->startedAt.msecsTo(clock->now()));
                co_await clock->sleepFor(wait, token);
                // Must come before refresh: the destructor cancels this token, and the task
                // captured this.
                token.throwIfCancelled();
                refresh();
                next += 500;
            }
            m_ticking = false;
        },
        m_ticks);
}

void OutgoingSendProgressLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Earlier refreshes saw isVisible as false and started neither sweep nor ticks; this one does.
    refresh();
}

void OutgoingSendProgressLine::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_ticks.cancel();
    m_ticking = false;
    m_sweep->setRunning(false);
}

} // namespace tolvane
