/*
 * Derives the sheet's display strings from the session's fields without changing any of them. The
 * header line joins the type with the start time, read in the caller's zone and locale. The status
 * line checks the live flag first, then the activity's state, then its phrase, so a stopped
 * session never shows a leftover activity.
 */
#include "TolvaneKit/models/header/SessionTitleInfo.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

namespace tolvane {

namespace {

const QString kTitleInfoSeparator = QStringLiteral(" \u00B7 ");

QString titleInfoTypeWord(const std::optional<SessionType>& type)
{
    if (!type) return QStringLiteral("Main");
    switch (*type) {
    case SessionType::worker: return QStringLiteral("Worker");
    case SessionType::automation: return QStringLiteral("Automation");
    case SessionType::main: break;
    }
    return QStringLiteral("Main");
}

} // namespace

QString SessionTitleInfo::headerLine(const QDateTime& now, const QTimeZone& zone, const QLocale& locale) const
{
    QString line = titleInfoTypeWord(type) + QStringLiteral(" session");
    if (started && started->isValid()) {
        const QDateTime local = started->toTimeZone(zone);
        const QString time = locale.toString(local.time(), QLocale::ShortFormat);
        // Both instants are moved to `zone` before their dates are compared: 23:30 and 00:30 UTC
        // fall on different UTC days but on the same day at UTC-5.
        const bool today = local.date() == now.toTimeZone(zone).date();
        const QString when =
            today ? time : locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QLatin1Char(' ') + time;
        line += kTitleInfoSeparator + QStringLiteral("started ") + when;
    }
    return line;
}

QString SessionTitleInfo::statusLine() const
{
    if (!live) return QStringLiteral("Not running");
    QString label = QStringLiteral("Live");
    const SessionActivity::State state = activity ? activity->state : SessionActivity::State::unknown;
    if (activity) {
        switch (state) {
        case SessionActivity::State::waiting:
        case SessionActivity::State::unknown: label = QStringLiteral("Live"); break;
        case SessionActivity::State::failed: label = QStringLiteral("Failed"); break;
        // Returns at once, so this state's label never gets the phrase appended.
        case SessionActivity::State::waiting_on_helpers: return activity->railLabel();
        case SessionActivity::State::working:
        case SessionActivity::State::idle:
        case SessionActivity::State::locked:
        case SessionActivity::State::disconnected: label = activity->railLabel(); break;
        }
    }
    // Trimming first makes a blank phrase count as none.
    const QString detail = activity && activity->phrase ? GraphemeText::trimmed(*activity->phrase) : QString();
    if (activity && state == SessionActivity::State::waiting && detail.isEmpty())
        return QStringLiteral("Live \u00B7 waiting for you");
    // A phrase "failed" on a failed session gives "Failed", not the word twice.
    if (!detail.isEmpty() && detail.toLower() != label.toLower()) return label + kTitleInfoSeparator + detail;
    return label;
}

QString SessionTitleInfo::shortID() const
{
    // Ids of 9 or 10 characters stay whole, since 8 plus the ellipsis would save at most one.
    if (GraphemeText::count(sessionID) < 11) return sessionID;
    return GraphemeText::prefix(sessionID, 8) + QStringLiteral("\u2026");
}

} // namespace tolvane
