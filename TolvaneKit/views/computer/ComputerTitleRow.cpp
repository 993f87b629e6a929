/*
 * Shows the "Computer" row with a live status that is polled only while the row is visible.
 * Showing the row starts a task that repeats readOnce and a wait; hiding it cancels the task. Each
 * answer or failure goes through setRead, which keeps the last good status, reduces it to a
 * Summary and passes that to the status part on the right. That part holds no copy of the text: it
 * reads the row's Summary whenever it measures or paints, so the Summary has to be stored before
 * the part is refreshed or placed.
 */
#include "TolvaneKit/views/computer/ComputerTitleRow.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {

constexpr int kTitleRowChevron = 11;

DynamicColor titleRowToneInk(ComputerTone tone)
{
    switch (tone) {
    case ComputerTone::saved: return RedesignPalette::statusSaved;
    case ComputerTone::working: return RedesignPalette::statusWorking;
    case ComputerTone::waiting: return RedesignPalette::statusNeedsYou;
    case ComputerTone::live: return RedesignPalette::statusLive;
    }
    // Reached only by a value outside the enumerators. Leaving out a default lets the compiler
    // point out a tone that has no case.
    return RedesignPalette::statusSaved;
}

SessionActivity::Tint titleRowToneDot(ComputerTone tone)
{
    switch (tone) {
    case ComputerTone::saved: return SessionActivity::Tint::grey;
    case ComputerTone::working: return SessionActivity::Tint::blue;
    case ComputerTone::waiting: return SessionActivity::Tint::amber;
    case ComputerTone::live: return SessionActivity::Tint::green;
    }
    return SessionActivity::Tint::grey;
}

/// The dot and the label; clicks fall through to the row, the tooltip stays here.
class TitleRowStatusPart final : public QWidget {
public:
    TitleRowStatusPart(const ComputerTitleRow* row, Clock* clock, QWidget* parent)
        : QWidget(parent), m_row(row), m_clock(clock), m_timer(new QTimer(this))
    {
        // Presses the part does not handle pass on to its parent, the row. Making it transparent
        // for the mouse would also take away its tooltip.
        setObjectName(QStringLiteral("computer-title-status"));
        m_timer->setInterval(50);
        connect(m_timer, &QTimer::timeout, this, [this] { update(); });
    }
    // Runs the 50 ms repaint timer only while the text shimmers and the part is on screen. It must
    // be called after the row's Summary changes; showEvent calls it again because a Summary set
    // while hidden could not start the timer.
    void follow()
    {
        const bool animate = m_row->shown().shimmer && isVisible();
        // Acts only on a change, since starting a running timer again would reset its interval.
        if (animate != m_timer->isActive()) animate ? m_timer->start() : m_timer->stop();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(TitleSheetType::row());
        // Dot 7, gap 6, text and 2 spare: a text 60 wide asks for 75. The text offset of 13 in
        // paintEvent is the same 7 + 6.
        return {7 + 6 + metrics.horizontalAdvance(m_row->shown().text) + 2, TitleSheetType::rowHeight};
    }

protected:
    void showEvent(QShowEvent*) override { follow(); }
    void hideEvent(QHideEvent*) override { m_timer->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        const ComputerTitleRow::Summary& s = m_row->shown();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qint64 wallMs = m_clock->now().toMSecsSinceEpoch();
        SessionStatusDot(s.dot, 7).paint(p, QRectF(0, height() / 2.0 - 3.5, 7, 7), Appearance::of(this), wallMs, false);
        const QColor ink = (s.unchecked ? RedesignPalette::statusNeedsYou : titleRowToneInk(s.tone)).resolve(this);
        const QRectF text(13, 0, width() - 13, height());
        if (s.shimmer) {
            WorkingWord::paint(p, text, s.text, TitleSheetType::row(), ink, wallMs, true, m_timer->isActive());
            return;
        }
        p.setFont(TitleSheetType::row());
        p.setPen(ink);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, s.text);
    }

private:
    const ComputerTitleRow* m_row;
    Clock* m_clock;
    QTimer* m_timer;
};

} // namespace

QString ComputerTitleRow::failedHelp()
{
    return QStringLiteral("The last status check failed. Showing the last answer.");
}

// Combines the last good status with whether the newest read failed. A failure after a good answer
// keeps that answer's text and tone, but turns the dot amber, stops the shimmer and adds the help
// text.
ComputerTitleRow::Summary ComputerTitleRow::summary(const std::optional<ComputerStatus>& status, bool failed)
{
    Summary s;
    s.help = failed ? failedHelp() : QString();
    // No answer has ever arrived, so there is nothing older to show. With no status and no
    // failure, as before the first read, the label for an empty status is used instead.
    if (!status && failed) {
        s.text = QStringLiteral("Couldn't check");
        s.tone = ComputerTone::waiting;
        s.dot = SessionActivity::Tint::amber;
        s.unchecked = true;
        return s;
    }
    const ComputerStatusLabel label = ComputerLabels::poolLabel(status, *MachineRegistrySnapshot::current());
    s.text = label.text;
    s.tone = label.tone;
    s.shimmer = label.shimmer && !failed;
    s.dot = failed ? SessionActivity::Tint::amber : titleRowToneDot(label.tone);
    return s;
}

ComputerTitleRow::ComputerTitleRow(std::optional<ComputerClient> client, Clock* clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_client(std::move(client))
    , m_clock(clock ? clock : Clock::system())
{
    setObjectName(QStringLiteral("computer-title-row"));
    setText(QStringLiteral("Computer"));
    setAccessibleName(QStringLiteral("Open your computer"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(TitleSheetType::rowHeight);
    // Has to exist before setRead below, which updates and places it. That call also gives the row
    // a text before the first poll.
    m_value = new TitleRowStatusPart(this, m_clock, this);
    setRead(std::nullopt, false);
}

void ComputerTitleRow::setRead(std::optional<ComputerStatus> status, bool failed)
{
    // An empty status leaves the stored one alone, which is how a failed read keeps the last
    // answer on show.
    if (status) m_status = std::move(status);
    m_failed = failed;
    const Summary next = summary(m_status, m_failed);
    // Most polls bring nothing new and stop here without a new layout. The test for empty text
    // lets the very first call through even if its result equals the default Summary.
    if (next == m_summary && !m_summary.text.isEmpty()) return;
    m_summary = next;
    m_value->setToolTip(m_summary.help);
    m_value->setAccessibleName(m_summary.text);
    static_cast<TitleRowStatusPart*>(m_value)->follow();
    placeValue();
}

QCoro::Task<void> ComputerTitleRow::readOnce(CancellationToken token)
{
    // Dereferences the client unchecked, so one must be present; showEvent starts the loop only
    // then. The local copy lives in the coroutine for the length of the read.
    const ComputerClient client = *m_client;
    std::optional<ComputerStatus> answer;
    try {
        QCoro::Task<ComputerStatus> reading = client.status(token);
        answer = co_await std::move(reading);
    } catch (...) {
        // Any failure: the last answer stays, the row says it is stale.
    }
    // The catch above also swallows a cancellation thrown by the read. Checking the token here
    // ends the task before a hidden row could record that as a failed check.
    token.throwIfCancelled();
    const bool failed = !answer.has_value();
    setRead(std::move(answer), failed);
}

void ComputerTitleRow::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // A second show while the loop runs must not start another. Without a client the row keeps its
    // initial text and never polls.
    if (m_loop || !m_client) return;
    m_loop = OwnedTask::start(this, QStringLiteral("computer title status"), [this](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            token.throwIfCancelled();
            QCoro::Task<void> reading = readOnce(token);
            co_await std::move(reading);
            token.throwIfCancelled();
            // The wait begins after the read has ended, so reads never overlap and a slow one
            // delays the next.
            QCoro::Task<void> waiting = m_clock->sleepFor(pollIntervalMs, token);
            co_await std::move(waiting);
        }
    });
}

void ComputerTitleRow::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    if (m_loop) m_loop->cancel();
    // showEvent returns early while a loop is held, so without the reset the row would not poll
    // again after being hidden. The next show reads at once instead of waiting out the interval.
    m_loop.reset();
}

QSize ComputerTitleRow::sizeHint() const
{
    const QFontMetrics metrics(TitleSheetType::row());
    // From left to right: padding, icon slot 22, gap 12, word, gap 8, status, gap 12, chevron,
    // padding. placeValue uses the same figures, and paintEvent repeats the icon and chevron
    // positions, so these must change together.
    return {TitleSheetType::rowPadding * 2 + 22 + 12 + metrics.horizontalAdvance(text()) + 8 + m_value->sizeHint().width() + 12
                + kTitleRowChevron,
            TitleSheetType::rowHeight};
}

void ComputerTitleRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeValue();
}

void ComputerTitleRow::placeValue()
{
    // Between the word (at least 8 pt away) and the chevron (12 pt away).
    const QFontMetrics metrics(TitleSheetType::row());
    const int left = TitleSheetType::rowPadding + 22 + 12 + metrics.horizontalAdvance(text()) + 8;
    const int right = width() - TitleSheetType::rowPadding - kTitleRowChevron - 12;
    const int wanted = m_value->sizeHint().width();
    // The status sits against the right limit and gives way when space is short. With left 120 and
    // right 200, a wanted width of 50 is placed at 150, while 100 is cut to 80 at 120. If right
    // falls below left the width is 0, not negative.
    const int w = std::max(0, std::min(wanted, right - left));
    m_value->setGeometry(right - w, 0, w, height());
    // The size hint includes the status width, so the surrounding layout has to ask for it again.
    updateGeometry();
}

void ComputerTitleRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The section's card: the group colour in a rounded rectangle.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(card, (isDown() ? RedesignPalette::surface2 : RedesignPalette::group).resolve(this));
    int x = TitleSheetType::rowPadding;
    const int mid = height() / 2;
    const int iconSide = QFontMetrics(TitleSheetType::icon()).height() - 2;
    // Centres the icon in its 22-wide slot: an icon side of 18 leaves 2 on each side, so the
    // word's position does not depend on the icon font.
    SymbolIcon::paint(p, QRectF(x + (22 - iconSide) / 2.0, mid - iconSide / 2.0, iconSide, iconSide), QStringLiteral("display"),
                      RedesignPalette::text2.resolve(this));
    x += 22 + 12;
    p.setFont(TitleSheetType::row());
    p.setPen(RedesignPalette::text.resolve(this));
    const int textWidth = QFontMetrics(TitleSheetType::row()).horizontalAdvance(text());
    p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    SymbolIcon::paint(p, QRectF(width() - TitleSheetType::rowPadding - kTitleRowChevron, mid - kTitleRowChevron / 2.0, kTitleRowChevron,
                                kTitleRowChevron),
                      QStringLiteral("chevron.right"), RedesignPalette::dim.resolve(this));
}

} // namespace tolvane
