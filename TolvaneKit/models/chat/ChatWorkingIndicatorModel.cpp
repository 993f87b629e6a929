/*
 * Turns one activity reading into the indicator's line, or into none when that state shows no
 * line. Both steps work without stored state: track decides which start time survives a reading,
 * and make measures the elapsed text from the start it is given, so the caller has to keep that
 * value between readings.
 */
#include "TolvaneKit/models/chat/ChatWorkingIndicatorModel.h"

#include <cmath>

namespace tolvane {

std::optional<ChatWorkingIndicatorModel> ChatWorkingIndicatorModel::make(const SessionChatActivity& activity,
                                                                         const QString& provider,
                                                                         const std::optional<QDateTime>& workingSince,
                                                                         const QDateTime& now)
{
    using S = SessionChatActivity::State;
    ChatWorkingIndicatorModel m;
    m.state = activity.state;
    switch (activity.state) {
    case S::working:
        m.text = provider.isEmpty() ? QStringLiteral("Working…") : provider + QStringLiteral(" is working…");
        // A phrase of blanks only counts as absent and leaves the field empty.
        if (activity.phrase && !activity.phrase->trimmed().isEmpty()) m.phrase = activity.displayText();
        // Without two valid times the elapsed text stays empty; a start later than now gives a
        // negative difference, which is shown as "0s".
        if (workingSince && workingSince->isValid() && now.isValid())
            m.elapsed = elapsedText(double(now.toMSecsSinceEpoch() - workingSince->toMSecsSinceEpoch()) / 1000.0);
        return m;
    case S::waiting:
        m.text = activity.label.isEmpty() || activity.label == u"Waiting for input" ? QStringLiteral("Waiting for you")
                                                                                     : activity.label;
        return m;
    case S::waiting_on_helpers:
        m.text = activity.label;
        return m;
    case S::idle:
    case S::unknown:
    case S::disconnected:
    case S::error: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDateTime> ChatWorkingIndicatorModel::track(const std::optional<QDateTime>& since,
                                                          const SessionChatActivity& activity, const QDateTime& now)
{
    using S = SessionChatActivity::State;
    switch (activity.state) {
    // A start already held wins, so repeated working readings do not restart the count.
    case S::working: return since ? since : std::optional<QDateTime>(now);
    case S::unknown:
    // These readings show no line but keep the start, so the count goes on when working is read
    // again.
    case S::error: return since;
    case S::idle:
    case S::waiting:
    case S::waiting_on_helpers:
    case S::disconnected: return std::nullopt;
    }
    return since;
}

QString ChatWorkingIndicatorModel::elapsedText(double seconds)
{
    qint64 s = 0;
    // NaN, infinite and negative values become 0, and large ones are capped before the cast,
    // because converting an out-of-range double to an integer is undefined.
    if (std::isfinite(seconds) && seconds > 0) s = seconds >= 9e15 ? qint64(9e15) : qint64(std::trunc(seconds));
    if (s <= 59) return QString::number(s) + QLatin1Char('s');
    return QString::number(s / 60) + QStringLiteral("m ") + QStringLiteral("%1s").arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tolvane
