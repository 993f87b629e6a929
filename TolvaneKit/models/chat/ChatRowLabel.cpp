/*
 * Chooses the headings of transcript rows and writes their dates and times. Agent titles start
 * from the catalogue label and fall back to the key itself; the placeholder titles "Assistant" and
 * "You" are the only ones replaced. Row times go through a per-thread cache of the zone offset,
 * which yields a wall clock stored as a UTC value. That value is then formatted without any
 * further zone conversion.
 */
#include "TolvaneKit/models/chat/ChatRowLabel.h"

#include <QtCore/QStringList>

#include <limits>

namespace tolvane::ChatRowLabel {

namespace {

// Upper-cases the first letter of each run of letters and digits and lower-cases the rest, so
// "my-CLI" becomes "My-Cli". Other characters are kept and start a new word.
QString capitalised(const QString& key)
{
    QString out;
    out.reserve(key.size());
    bool wordStart = true;
    for (QChar c : key) {
        if (c.isLetterOrNumber()) {
            out.append(wordStart ? c.toUpper() : c.toLower());
            wordStart = false;
        } else {
            out.append(c);
            wordStart = true;
        }
    }
    return out;
}

} // namespace

QString cliName(const QString& cli, const HarnessCatalog& catalog)
{
    // A profile with an empty label is treated like no profile and falls through to the names
    // below.
    if (const std::optional<HarnessProfile> profile = catalog.profile(cli); profile && !profile->label.isEmpty())
        return profile->label;
    if (cli == u"tolvane") return QStringLiteral("Tolvane CLI");
    return capitalised(cli);
}

QString title(const QString& cli, const std::optional<QString>& modelLabel, const HarnessCatalog& catalog)
{
    const QString name = cliName(cli, catalog);
    if (modelLabel && !modelLabel->isEmpty()) return name + QStringLiteral(" · ") + *modelLabel;
    return name;
}

QString assistantTitle(const QString& proposed, const QString& cli, const std::optional<QString>& modelLabel,
                       const HarnessCatalog& catalog)
{
    return proposed == u"Assistant" ? title(cli, modelLabel, catalog) : proposed;
}

QString userTitle(const QString& proposed, const std::optional<AccountProfile>& profile)
{
    if (proposed != u"You") return proposed;
    if (profile) {
        // A display name of white space only counts as missing, so the title stays "You".
        const QString name = profile->displayName.trimmed();
        if (!name.isEmpty()) return name;
    }
    return QStringLiteral("You");
}

std::optional<QString> shortModel(const std::optional<QString>& model)
{
    if (!model || model->isEmpty()) return std::nullopt;
    // Empty parts are skipped, so "a/b/" gives "b". An id made only of slashes has no parts and is
    // returned unchanged.
    const QStringList parts = model->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return model;
    return parts.last();
}

QString formatDate(const QDateTime& date, const QLocale& locale)
{
    // The day is taken after converting to local time; near midnight it can differ from the day in
    // the value's own zone.
    return formatDate(date.toLocalTime().date(), locale);
}

QString formatDate(QDate date, const QLocale& locale)
{
    // The locale's short date order, each field forced to two digits.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    // Each run of one repeated character is handled as a unit, so "M/d/yy" becomes "MM/dd/yy" and
    // "dd.MM.yyyy" becomes "dd.MM.yy". Separators are copied as they are.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype j = i;
        while (j < pattern.size() && pattern[j] == c) ++j;
        if (c == u'M') out += QStringLiteral("MM");
        else if (c == u'd') out += QStringLiteral("dd");
        else if (c == u'y') out += QStringLiteral("yy");
        else out += pattern.mid(i, j - i);
        i = j;
    }
    return locale.toString(date, out);
}

QDateTime wallClock(qint64 msecsSinceEpoch)
{
    // Converting to local time asks the C library for the zone each time.
    // Zones change their offset only on whole quarter hours, so the offset
    // found for an instant holds for its quarter hour; it is asked again
    // after a minute in case this computer's zone changed.
    constexpr qint64 quarterHour = 15 * 60 * 1000;
    struct Offset {
        // No real instant falls in this quarter, so a thread's first call always asks for the
        // offset.
        qint64 quarter = std::numeric_limits<qint64>::min();
        qint64 askedAt = 0;
        int seconds = 0;
    };
    // One copy per thread, so no lock is needed.
    thread_local Offset cached;
    // Rounds down, where plain division rounds towards zero: -1 ms belongs to quarter -1.
    // Otherwise quarter 0 would span both sides of 1970.
    const qint64 quarter = msecsSinceEpoch / quarterHour - (msecsSinceEpoch % quarterHour < 0 ? 1 : 0);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The last test covers a system clock that was set back, which would otherwise keep the offset
    // past its minute.
    if (quarter != cached.quarter || now - cached.askedAt > 60'000 || now < cached.askedAt) {
        cached.seconds = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).offsetFromUtc();
        cached.quarter = quarter;
        cached.askedAt = now;
    }
    // With an offset of 3600 seconds, instant 0 becomes 01:00 UTC, which is what a local clock
    // shows.
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch + qint64(cached.seconds) * 1000, Qt::UTC);
}

QString timeCaption(qint64 msecsSinceEpoch, const QLocale& locale)
{
    const QDateTime wall = wallClock(msecsSinceEpoch);
    // Passes the date alone: the QDateTime overload would convert to local time and apply the
    // offset a second time.
    return formatDate(wall.date(), locale) + QLatin1Char(' ') + locale.toString(wall.time(), QLocale::ShortFormat);
}

} // namespace tolvane::ChatRowLabel
