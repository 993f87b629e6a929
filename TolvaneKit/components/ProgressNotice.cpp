/*
 * Turns a request's progress into a loading line, a failure row or nothing. setNotice and
 * setProgress store the inputs, refresh computes a Display with the pure display function, and
 * apply changes the child widgets only when that value differs from the last one. While the notice
 * is visible and its content can still change, the coroutine tick sleeps for the time nextWakeMs
 * gives and refreshes again. Each restart gives the loop a new cancellation token, so an old loop
 * cannot carry on beside the new one.
 */
#include "TolvaneKit/components/ProgressNotice.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStaticText>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

const QString kEllipsis = QString(QChar(0x2026));
/// Show delays beyond this are treated as "not within any run" (and keep the wait finite).
constexpr double kLongestDelaySeconds = 1e6;

QFont noticeFont()
{
    return DesignFont::footnote();
}

} // namespace

/// The loading line: one prepared static text, drawn as is on every frame.
class ProgressNotice::LoadingLine final : public QWidget {
public:
    explicit LoadingLine(QWidget* parent)
        : QWidget(parent)
        , m_font(noticeFont())
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_text.setTextFormat(Qt::PlainText);
        m_text.setPerformanceHint(QStaticText::AggressiveCaching);
        // The colour is kept in a member so that painting does not have to resolve it on each
        // frame.
        Appearance::follow(this, [this] {
            m_color = SystemColors::secondary.resolve(this);
            update();
        });
    }

    void setLine(const QString& line)
    {
        // An unchanged line keeps its prepared layout and causes neither a repaint nor a new
        // layout pass.
        if (line == m_text.text()) return;
        m_text.setText(line);
        // Preparing with the font that paintEvent uses does the text layout here instead of during
        // the first paint.
        m_text.prepare(QTransform(), m_font);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        return {int(std::ceil(metrics.horizontalAdvance(m_text.text()))), int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color);
        painter.drawStaticText(QPointF(0, (height() - m_text.size().height()) / 2), m_text);
    }

private:
    QFont m_font;
    QStaticText m_text;
    QColor m_color;
};

/// The failure row: its children on the idle tint at 0.12 in a radius-14 rounded rectangle.
/// The spinner inside repaints the row beneath it on every frame, so the shape and the
/// colour are prepared beforehand.
class ProgressNotice::FailureRow final : public QWidget {
public:
    explicit FailureRow(QWidget* parent)
        : QWidget(parent)
    {
        Appearance::follow(this, [this] {
            m_fill = RedesignPalette::statusIdle.opacity(0.12).resolve(this);
            update();
        });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The path starts afresh because addRoundedRect appends, and the old outline would
        // otherwise remain in it.
        m_shape = QPainterPath();
        m_shape.addRoundedRect(rect(), 14, 14);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(m_shape, m_fill);
    }

private:
    QPainterPath m_shape;
    QColor m_fill;
};

ProgressNotice::ProgressNotice(Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_loadingRow = new QWidget(this);
    m_loadingRow->setObjectName(QStringLiteral("progress-notice-loading"));
    auto* loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(10, 6, 10, 6);
    loading->setSpacing(8);
    m_loadingSpinner = new ActivitySpinner(m_loadingRow);
    m_loadingLine = new LoadingLine(m_loadingRow);
    loading->addWidget(m_loadingSpinner, 0, Qt::AlignVCenter);
    loading->addWidget(m_loadingLine, 1, Qt::AlignVCenter);
    stack->addWidget(m_loadingRow);

    m_failureRow = new FailureRow(this);
    m_failureRow->setObjectName(QStringLiteral("progress-notice-failure"));
    m_failureRow->setAccessibleName(tr("Request failed"));
    auto* failure = new QHBoxLayout(m_failureRow);
    failure->setContentsMargins(10, 6, 10, 6);
    failure->setSpacing(8);
    // The warning mark and the spinner share this box. apply shows one of them at a time, and a
    // hidden widget takes no room in the layout, so both appear in the same place.
    m_markBox = new QWidget(m_failureRow);
    auto* markStack = new QVBoxLayout(m_markBox);
    markStack->setContentsMargins(0, 0, 0, 0);
    markStack->setSpacing(0);
    m_failureMark = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 10, SystemColors::orange, m_markBox);
    m_failureSpinner = new ActivitySpinner(m_markBox);
    markStack->addWidget(m_failureMark);
    markStack->addWidget(m_failureSpinner);
    m_failureText = new DesignLabel(QString(), noticeFont(), SystemColors::primary, m_failureRow);
    m_failureText->setObjectName(QStringLiteral("progress-notice-failure-text"));
    m_failureText->setWordWrap(true);
    m_retry = new TNPillButton(TNPillButton::Kind::secondary, tr("Retry"), m_failureRow);
    m_retry->setObjectName(QStringLiteral("progress-notice-retry"));
    m_retry->setAccessibleName(tr("Retry"));
    // The action is looked up at the click, so the button calls the one from the latest options.
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_options.onRetry) m_options.onRetry();
    });
    failure->addWidget(m_markBox, 0, Qt::AlignTop);
    failure->addWidget(m_failureText, 1, Qt::AlignTop);
    failure->addWidget(m_retry, 0, Qt::AlignTop);
    stack->addWidget(m_failureRow);

    // Both rows start hidden to match the initial Hidden value of m_display; refresh returns early
    // on an equal value and would not hide them.
    m_loadingRow->hide();
    m_failureRow->hide();
}

ProgressNotice::~ProgressNotice()
{
    // Cancelling here makes a loop that wakes later stop at its token check, before it touches the
    // destroyed notice.
    stopTicking();
}

void ProgressNotice::setNotice(const RequestProgress& progress, Options options)
{
    // The options must be stored first, because setProgress reads them for the failure text and
    // the display.
    m_options = std::move(options);
    setProgress(progress);
}

void ProgressNotice::setProgress(const RequestProgress& progress)
{
    m_progress = progress;
    // A failure given in the options takes precedence over the message carried by the progress
    // value.
    m_failure = m_options.failure ? m_options.failure : m_progress.failureMessage;
    refresh();
    // Ticking restarts after the refresh, since nextWakeMs decides from the display that refresh
    // has just stored.
    restartTicking();
}

// The order of the tests is the rule: a self-detected time-out comes before a given failure, a
// failure before the loading line, and the show delay holds back only the loading line. A Failed
// value without a percent is final, while one with a percent means that a new attempt is running.
ProgressNotice::Display ProgressNotice::display(const RequestProgress& progress, const QString& activeText,
    const QString& subject, const std::optional<QString>& failure, double showAfter, bool selfTimeout,
    bool showsSeconds, qint64 nowMs)
{
    const double elapsed = progress.elapsed(nowMs);
    const bool running = progress.phase == RequestProgress::Phase::running;
    // Reaching the budget exactly already counts as timed out. This applies only to a running
    // request and only when the caller asked for it.
    if (selfTimeout && running && elapsed >= progress.budget)
        return Failed{RequestProgress::timeoutMessage(subject, progress.budget), std::nullopt};
    if (failure) return Failed{*failure, running ? std::optional<int>(progress.percent(nowMs)) : std::nullopt};
    if (!running) return Hidden{};
    if (elapsed < showAfter) return Hidden{};
    // With active text "Loading", 42 percent and 7.9 seconds elapsed, the line is "Loading 42% ·
    // 7s"; the seconds are rounded down and appear only on request.
    QString line = activeText + QLatin1Char(' ') + QString::number(progress.percent(nowMs)) + QLatin1Char('%');
    if (showsSeconds)
        line += QStringLiteral(" \u00B7 ") + QString::number(qint64(std::floor(elapsed))) + QLatin1Char('s');
    return Loading{line};
}

QString ProgressNotice::failureLine(const QString& message, std::optional<int> percent, bool retriesAutomatically)
{
    // A known percent wins over the automatic-retry flag: "Failed." with 40 gives "Failed.
    // Retrying… 40%", and without a percent the flag gives "Failed. Retrying…".
    if (percent) return message + QStringLiteral(" Retrying") + kEllipsis + QLatin1Char(' ') + QString::number(*percent) + QLatin1Char('%');
    if (retriesAutomatically) return message + QStringLiteral(" Retrying") + kEllipsis;
    return message;
}

void ProgressNotice::refresh()
{
    const Display next = display(m_progress, m_options.activeText, m_options.subject, m_failure, m_options.showAfter,
        m_options.selfTimeout, m_options.showsSeconds, m_clock->uptimeMs());
    // Ticks come more often than the text usually changes, so an equal value leaves the widgets
    // and the layout alone.
    if (next == m_display) return;
    m_display = next;
    apply(m_display);
}

void ProgressNotice::apply(const Display& shown)
{
    if (const auto* loading = std::get_if<Loading>(&shown)) {
        // The other row is hidden before this one is shown, so the two never take up height
        // together.
        m_failureRow->hide();
        m_loadingLine->setLine(loading->line);
        m_loadingRow->setAccessibleName(loading->line);
        m_loadingRow->show();
    } else if (const auto* failed = std::get_if<Failed>(&shown)) {
        m_loadingRow->hide();
        const bool retrying = failed->percent.has_value();
        m_failureMark->setVisible(!retrying);
        m_failureSpinner->setVisible(retrying);
        m_failureText->setText(failureLine(failed->message, failed->percent, m_options.retriesAutomatically));
        m_retry->setVisible(bool(m_options.onRetry));
        // The pill stays visible but disabled during a retry, so a click cannot start a second
        // one.
        m_retry->setEnabled(!retrying);
        // The mark and the text line up with the middle of the pill's label.
        const int rowLine = m_options.onRetry ? m_retry->sizeHint().height()
                                              : int(std::ceil(QFontMetricsF(noticeFont()).height()));
        // Half the height difference becomes the top margin: a pill 28 high beside text 16 high
        // pushes the text down by 6. Without a pill the row is as high as one text line and the
        // margin is 0. Only the first line is centred this way; wrapped lines continue below it.
        const int textLine = int(std::ceil(QFontMetricsF(noticeFont()).height()));
        m_failureText->setContentsMargins(0, std::max(0, (rowLine - textLine) / 2), 0, 0);
        const QWidget* mark = retrying ? static_cast<QWidget*>(m_failureSpinner) : static_cast<QWidget*>(m_failureMark);
        m_markBox->layout()->setContentsMargins(0, std::max(0, (rowLine - mark->sizeHint().height()) / 2), 0, 0);
        m_failureRow->show();
    } else {
        m_loadingRow->hide();
        m_failureRow->hide();
    }
    // The hint changes with the visible row, so the parent layout is told to measure again.
    updateGeometry();
}

// Returns the milliseconds until the display may next change, or -1 when no wake-up is needed. The
// result depends on m_display, so refresh has to run first.
qint64 ProgressNotice::nextWakeMs() const
{
    if (!m_progress.isRunning()) return -1;
    if (std::holds_alternative<Hidden>(m_display)) {
        // Waiting for the show delay: one wake-up at the moment it passes.
        if (!m_progress.startedAt || !(m_options.showAfter <= kLongestDelaySeconds)) return -1;
        const qint64 elapsedMs = std::max<qint64>(0, m_clock->uptimeMs() - *m_progress.startedAt);
        // Rounding up avoids waking just before the delay has passed. With a delay of 1.5 s and
        // 400 ms elapsed the wait is 1100 ms; the minimum of 1 keeps an already expired delay from
        // giving zero or a negative wait.
        const qint64 delayMs = qint64(std::ceil(m_options.showAfter * 1000));
        return std::max<qint64>(1, delayMs - elapsedMs);
    }
    if (const auto* failed = std::get_if<Failed>(&m_display); failed && !failed->percent) {
        return -1; // a self-detected time-out no longer changes
    }
    return kTickMs;
}

void ProgressNotice::restartTicking()
{
    // The running loop is cancelled through its old token before m_tickToken is replaced;
    // afterwards that loop could no longer be reached.
    stopTicking();
    if (!isVisible() || nextWakeMs() < 0) return;
    m_tickToken = CancellationToken();
    // The flag is set before the start, so a loop that finishes at once can still clear it.
    m_ticking = true;
    OwnedTask::start(this, QStringLiteral("progress notice ticking"),
                     [this](CancellationToken token) { return tick(token); }, m_tickToken);
}

void ProgressNotice::stopTicking()
{
    m_tickToken.cancel();
    // The flag is cleared here because a cancelled loop leaves by an exception and never reaches
    // its own reset.
    m_ticking = false;
}

QCoro::Task<void> ProgressNotice::tick(CancellationToken token)
{
    for (;;) {
        // The wait is worked out again on every round, so one long sleep for the show delay is
        // followed by regular ticks once the loading line appears.
        const qint64 wait = nextWakeMs();
        if (wait < 0) break;
        co_await m_clock->sleepFor(wait, token);
        token.throwIfCancelled(); // the notice may be gone: touch nothing
        refresh();
    }
    m_ticking = false;
}

void ProgressNotice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No ticks ran while the notice was hidden, so the display is brought up to date before the
    // next wait is derived from it.
    refresh();
    restartTicking();
}

void ProgressNotice::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden notice needs no wake-ups; showEvent starts them again.
    stopTicking();
}

} // namespace tolvane
