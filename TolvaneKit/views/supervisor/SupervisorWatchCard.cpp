/*
 * Shows one watched session and reports the owner's wishes to switch or remove the watch by
 * signal. The constructor builds the widgets, after which two paths refresh them: apply() rewrites
 * the whole card on new inputs or a step of the remove question, while a timed task calls
 * applyStatus() for the status line alone. Status and staleness are worked out from the stored
 * watch, the interval and the injected clock. The card does not alter the watch; new data arrives
 * through setInputs().
 */
#include "TolvaneKit/views/supervisor/SupervisorWatchCard.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QLocale>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The status line can lag behind the moment a check goes stale by up to about this long.
constexpr qint64 watchCardStatusPeriodMs = 10'000;
constexpr int watchCardTailLines = 12;

QLabel* watchCardText(QWidget* parent, int pixelSize, bool mono)
{
    auto* label = new QLabel(parent);
    // Session output and titles can contain angle brackets, which must not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    if (mono) f.setFamily(QStringLiteral("monospace"));
    label->setFont(f);
    return label;
}

// The colour is resolved now and stored in the palette, so it does not follow a later change of
// appearance by itself. The next call for the label brings it up to date.
void watchCardTone(QLabel* label, const DynamicColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.resolve(label));
    label->setPalette(p);
}

// Keeps the beginning of the text and marks a cut with a line of its own. With a count of 12, a
// text of 14 lines becomes 12 lines and "…", while one of exactly 12 comes back unchanged. A
// closing newline counts as one more, empty line, so 12 lines ending in a newline are already
// marked as cut.
QString firstLines(const QString& text, int count)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= count) return text;
    return QStringList(lines.mid(0, count)).join(QLatin1Char('\n')) + QStringLiteral("\n\u2026");
}

} // namespace

// The clock is held by reference and used by the timed task as well, so it has to outlive the
// card.
SupervisorWatchCard::SupervisorWatchCard(SupervisorWatch watch, qint64 intervalSeconds, bool isUpdating, Clock& clock,
                                         QWidget* parent)
    : QFrame(parent)
    , m_watch(std::move(watch))
    , m_interval(intervalSeconds)
    , m_isUpdating(isUpdating)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("supervisor-watch-card"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(8);
    m_title = watchCardText(this, 0, false);
    QFont headline = m_title->font();
    headline.setWeight(QFont::DemiBold);
    m_title->setFont(headline);
    column->addWidget(m_title);
    m_where = watchCardText(this, 11, false);
    m_where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_where);
    m_status = watchCardText(this, 0, false);
    m_status->setObjectName(QStringLiteral("supervisor-watch-status"));
    column->addWidget(m_status);
    m_checked = watchCardText(this, 11, false);
    column->addWidget(m_checked);
    m_changed = watchCardText(this, 11, false);
    column->addWidget(m_changed);
    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), SystemColors::red, QString(), this);
    column->addWidget(m_error);
    m_source = watchCardText(this, 11, false);
    column->addWidget(m_source);
    m_tail = watchCardText(this, 11, true);
    m_tail->setObjectName(QStringLiteral("supervisor-watch-tail"));
    m_tail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_tail);
    m_fullToggle = new QToolButton(this);
    m_fullToggle->setObjectName(QStringLiteral("supervisor-watch-full-toggle"));
    m_fullToggle->setText(QStringLiteral("Full latest activity"));
    m_fullToggle->setAccessibleName(QStringLiteral("Full latest activity"));
    m_fullToggle->setCheckable(true);
    m_fullToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fullToggle->setArrowType(Qt::RightArrow);
    column->addWidget(m_fullToggle);
    m_full = watchCardText(this, 11, true);
    m_full->setObjectName(QStringLiteral("supervisor-watch-full"));
    m_full->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_full);
    // Follows the same rule as the visibility of m_full in apply(); change both together. An
    // unchecked toggle at the start matches the arrow set above.
    connect(m_fullToggle, &QToolButton::toggled, this, [this](bool open) {
        m_fullToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_full->setVisible(open && !m_watch.tail.isEmpty());
    });

    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("supervisor-watch-toggle"));
    m_toggle->setMinimumHeight(44);
    column->addWidget(m_toggle);
    m_remove = new QPushButton(QStringLiteral("Stop watching and remove"), this);
    m_remove->setObjectName(QStringLiteral("supervisor-watch-remove"));
    m_remove->setProperty("destructive", true);
    m_remove->setMinimumHeight(44);
    column->addWidget(m_remove);
    // One container for question and buttons, so apply() can show or hide the whole step with a
    // single call.
    m_confirmBox = new QWidget(this);
    auto* confirm = new QVBoxLayout(m_confirmBox);
    confirm->setContentsMargins(0, 0, 0, 0);
    auto* question = new QLabel(QStringLiteral("Remove this watch from the list? You can add it again later."), m_confirmBox);
    question->setWordWrap(true);
    confirm->addWidget(question);
    auto* row = new QHBoxLayout();
    m_confirmRemove = new QPushButton(QStringLiteral("Yes, remove"), m_confirmBox);
    m_confirmRemove->setObjectName(QStringLiteral("supervisor-watch-remove-confirm"));
    m_confirmRemove->setAccessibleName(QStringLiteral("Yes, remove"));
    m_confirmRemove->setProperty("destructive", true);
    m_confirmRemove->setMinimumHeight(44);
    m_cancelRemove = new QPushButton(QStringLiteral("Cancel"), m_confirmBox);
    m_cancelRemove->setObjectName(QStringLiteral("supervisor-watch-remove-cancel"));
    m_cancelRemove->setAccessibleName(QStringLiteral("Cancel"));
    m_cancelRemove->setMinimumHeight(44);
    row->addWidget(m_confirmRemove);
    row->addWidget(m_cancelRemove);
    row->addStretch(1);
    confirm->addLayout(row);
    column->addWidget(m_confirmBox);

    // The button's text does not flip on the click; it changes when setInputs() brings a watch
    // with the other state.
    connect(m_toggle, &QPushButton::clicked, this, &SupervisorWatchCard::toggleRequested);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        m_confirmingRemove = true;
        apply();
    });
    connect(m_cancelRemove, &QPushButton::clicked, this, [this] {
        m_confirmingRemove = false;
        apply();
    });
    // The card returns to its resting state before the signal goes out. If the receiver does not
    // remove it, the ordinary button is back, and nothing here touches the card after the receiver
    // has run.
    connect(m_confirmRemove, &QPushButton::clicked, this, [this] {
        m_confirmingRemove = false;
        apply();
        Q_EMIT removeRequested();
    });
    apply();

    // The status is read again every 10 seconds, so a check going stale shows without new data.
    Clock* clockRef = &m_clock;
    // Waits before the first update, because the apply() above has just written the status.
    OwnedTask::start(this, QStringLiteral("watch card status"), [this, clockRef](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            auto wait = clockRef->sleepFor(watchCardStatusPeriodMs, token);
            co_await std::move(wait);
            // A cancel may arrive during the wait. Checking again here ends the loop before the
            // labels are touched.
            token.throwIfCancelled();
            applyStatus();
        }
    });
}

// The remove question and the opened full text are not reset, so routine updates do not close what
// the owner is reading or answering.
void SupervisorWatchCard::setInputs(SupervisorWatch watch, qint64 intervalSeconds, bool isUpdating)
{
    m_watch = std::move(watch);
    m_interval = intervalSeconds;
    m_isUpdating = isUpdating;
    apply();
}

// A watch without a title goes by its session id, also in the accessible names of the buttons.
QString SupervisorWatchCard::displayTitle() const
{
    return m_watch.title.isEmpty() ? m_watch.session.id : m_watch.title;
}

// Converts to local time first. The pattern is fixed, so the order of the parts is the same
// everywhere, while month names and the AM/PM mark come from the locale: 15:04:05 reads "3:04:05
// PM" in an English one.
QString SupervisorWatchCard::timeText(const QDateTime& at)
{
    const QLocale locale;
    const QDateTime local = at.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QStringLiteral("h:mm:ss AP"));
}

// The order of the tests decides. A paused watch that is enabled is waiting to come back; one that
// is not enabled is off, paused or not. Staleness is asked last, so an old check does not matter
// for a paused or disabled watch. The time is a parameter, which keeps the result independent of
// the clock.
QString SupervisorWatchCard::statusText(const QDateTime& now) const
{
    if (m_watch.isPaused())
        return m_watch.enabled ? QStringLiteral("Paused \u2014 waiting for it to come back") : QStringLiteral("Watch off");
    if (!m_watch.enabled) return QStringLiteral("Watch off");
    return m_watch.isStale(now, m_interval) ? QStringLiteral("Waiting for a fresh check") : QStringLiteral("Watching");
}

// The tone is chosen by comparing the finished text, so the two strings here must match
// statusText() letter for letter. After a change of wording in just one place the line would fall
// back to the secondary colour.
void SupervisorWatchCard::applyStatus()
{
    const QString text = statusText(m_clock.now());
    m_status->setText(text);
    if (text == QLatin1String("Watching")) watchCardTone(m_status, SystemColors::green);
    else if (text == QLatin1String("Waiting for a fresh check")) watchCardTone(m_status, SystemColors::orange);
    else watchCardTone(m_status, SystemColors::secondary);
}

// Rewrites everything that depends on the inputs or on the remove question, and can be called
// again at will. The state of the full-text toggle is read but not changed.
void SupervisorWatchCard::apply()
{
    const QString title = displayTitle();
    m_title->setText(title);
    m_where->setText(m_watch.session.machine.displayName() + QStringLiteral(" \u00B7 ") + m_watch.session.cli.displayName()
                     + QStringLiteral(" \u00B7 ") + m_watch.session.id);
    watchCardTone(m_where, SystemColors::secondary);
    applyStatus();
    // No value means there is no usable time, and the line disappears instead of showing an empty
    // "Checked". The change time below works the same way.
    const std::optional<QDateTime> checked = SupervisorWatch::date(m_watch.checkedAt);
    m_checked->setText(checked ? QStringLiteral("Checked ") + timeText(*checked) : QString());
    m_checked->setVisible(checked.has_value());
    const std::optional<QDateTime> changed = SupervisorWatch::date(m_watch.changedAt);
    m_changed->setText(changed ? QStringLiteral("Activity changed ") + timeText(*changed) : QString());
    m_changed->setVisible(changed.has_value());
    // A missing and an empty error are treated alike: no line.
    const QString error = m_watch.error.value_or(QString());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // While the watch is paused the same message is toned down from a red warning to a neutral
    // clock, in keeping with the "waiting" status.
    m_error->setSymbol(m_watch.isPaused() ? QStringLiteral("clock.arrow.circlepath") : QStringLiteral("exclamationmark.triangle"));
    m_error->setColor(m_watch.isPaused() ? SystemColors::secondary : SystemColors::red);
    const QString source = m_watch.source.value_or(QString());
    m_source->setText(QStringLiteral("Source: ") + source);
    m_source->setVisible(!source.isEmpty());
    watchCardTone(m_source, SystemColors::secondary);
    // The preview stays visible without output and then says so, whereas the toggle and the full
    // text disappear.
    m_tail->setText(m_watch.tail.isEmpty() ? QStringLiteral("No readable activity yet.") : firstLines(m_watch.tail, watchCardTailLines));
    m_full->setText(m_watch.tail);
    m_fullToggle->setVisible(!m_watch.tail.isEmpty());
    // The toggle remembers its state while hidden, so an opened full text returns once there is
    // output again.
    m_full->setVisible(!m_watch.tail.isEmpty() && m_fullToggle->isChecked());

    const QString toggle = m_watch.enabled ? QStringLiteral("Turn watch off") : QStringLiteral("Turn watch on");
    m_toggle->setText(toggle);
    // Several cards would otherwise offer identically named buttons; the title tells a screen
    // reader user which watch is meant.
    m_toggle->setAccessibleName(toggle + QStringLiteral(" for ") + title);
    m_toggle->setEnabled(!m_isUpdating);
    m_remove->setAccessibleName(QStringLiteral("Stop watching and remove ") + title);
    m_remove->setEnabled(!m_isUpdating);
    // The button gives way to its question, so removal cannot be started a second time beside it.
    m_remove->setVisible(!m_confirmingRemove);
    m_confirmBox->setVisible(m_confirmingRemove);
    // An update in progress locks the confirmation but not "Cancel", so the owner can still back
    // out.
    m_confirmRemove->setEnabled(!m_isUpdating);
}

} // namespace tolvane
