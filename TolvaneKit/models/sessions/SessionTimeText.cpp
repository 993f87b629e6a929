/*
 * Parses time texts by hand into seconds since the epoch. Small readers for digits, separators,
 * fractions and zones work on a shared position, and each date form chains them to fill a Parts
 * record that toSeconds checks and converts. dateSeconds puts a locked cache in front of the date
 * forms, and chronologySeconds tries a plain number before them. A text that does not fit gives an
 * empty optional.
 */
#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QHash>

#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace tolvane::SessionTimeText {

namespace {

bool isDigit(QChar c)
{
    // Limited to ASCII because callers subtract '0' to get the digit's value; QChar::isDigit would
    // also accept digits of other scripts.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

/// Reads `count` ASCII digits at `pos`; advances `pos`.
bool digits(QStringView t, qsizetype& pos, int count, int& out)
{
    // Tested up front so that the indexing below stays in range. On failure neither `pos` nor
    // `out` has changed.
    if (pos + count > t.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = t[pos + i];
        if (!isDigit(c)) return false;
        value = value * 10 + (c.unicode() - '0');
    }
    out = value;
    pos += count;
    return true;
}

bool expect(QStringView t, qsizetype& pos, char c)
{
    if (pos >= t.size() || t[pos] != QLatin1Char(c)) return false;
    ++pos;
    return true;
}


// The zero defaults count: a form without a fraction or a zone leaves those fields alone and so
// reads as whole seconds in UTC.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    int offsetSeconds = 0;
};

std::optional<double> toSeconds(const Parts& p)
{
    if (p.month < 1 || p.month > 12 || p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
    // The day is left to QDate, which knows month lengths and leap years.
    const QDate date(p.year, p.month, p.day);
    if (!date.isValid()) return std::nullopt;
    constexpr qint64 unixEpochJulianDay = 2440588;
    const qint64 days = date.toJulianDay() - unixEpochJulianDay;
    // The offset is subtracted because zones east of UTC run ahead: 1970-01-02T01:00:00+01:00
    // gives 86400 + 3600 - 3600 = 86400.
    const qint64 whole = days * 86400 + p.hour * 3600 + p.minute * 60 + p.second - p.offsetSeconds;
    return double(whole) + p.fraction;
}

/// "yyyy-MM-dd" + separator + "HH:mm:ss"; returns the position after it.
bool dateTime(QStringView t, qsizetype& pos, char separator, Parts& p)
{
    return digits(t, pos, 4, p.year) && expect(t, pos, '-') && digits(t, pos, 2, p.month) && expect(t, pos, '-') &&
           digits(t, pos, 2, p.day) && expect(t, pos, separator) && digits(t, pos, 2, p.hour) &&
           expect(t, pos, ':') && digits(t, pos, 2, p.minute) && expect(t, pos, ':') &&
           digits(t, pos, 2, p.second);
}

/// ".f" with 1..maxDigits digits.
bool fraction(QStringView t, qsizetype& pos, int minDigits, int maxDigits, Parts& p)
{
    if (!expect(t, pos, '.')) return false;
    const qsizetype start = pos;
    double scale = 0.1;
    double value = 0;
    // Each digit weighs a tenth of the one before it: ".25" adds 2 * 0.1 and 5 * 0.01.
    while (pos < t.size() && isDigit(t[pos]) && pos - start < maxDigits) {
        value += (t[pos].unicode() - '0') * scale;
        scale /= 10;
        ++pos;
    }
    // With both limits at 3, ".25" fails here and ".2500" fails on the next line.
    if (pos - start < minDigits) return false;
    if (pos < t.size() && isDigit(t[pos])) return false; // too many digits
    p.fraction = value;
    return true;
}

/// "Z", "+hh:mm" or "+hhmm" to the end of the text.
bool zone(QStringView t, qsizetype pos, Parts& p)
{
    if (pos >= t.size()) return false;
    const QChar c = t[pos];
    if (c == QLatin1Char('Z')) return pos + 1 == t.size();
    if (c != QLatin1Char('+') && c != QLatin1Char('-')) return false;
    ++pos;
    int hours = 0, minutes = 0;
    if (!digits(t, pos, 2, hours)) return false;
    if (pos < t.size() && t[pos] == QLatin1Char(':')) ++pos;
    if (!digits(t, pos, 2, minutes) || pos != t.size()) return false;
    if (hours > 23 || minutes > 59) return false;
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800, which toSeconds then adds by subtracting a
    // negative.
    p.offsetSeconds = (hours * 3600 + minutes * 60) * (c == QLatin1Char('-') ? -1 : 1);
    return true;
}

std::optional<double> isoWithFraction(QStringView t)
{
    Parts p;
    qsizetype pos = 0;
    if (!dateTime(t, pos, 'T', p) || !fraction(t, pos, 1, 9, p) || !zone(t, pos, p)) return std::nullopt;
    return toSeconds(p);
}

std::optional<double> isoOrRfcZone(QStringView t)
{
    Parts p;
    qsizetype pos = 0;
    if (!dateTime(t, pos, 'T', p) || !zone(t, pos, p)) return std::nullopt;
    return toSeconds(p);
}

std::optional<double> spaced(QStringView t, bool withMilliseconds)
{
    Parts p;
    qsizetype pos = 0;
    if (!dateTime(t, pos, ' ', p)) return std::nullopt;
    if (withMilliseconds && !fraction(t, pos, 3, 3, p)) return std::nullopt;
    // Also rejects a fraction when none was asked for, so parseDate can go on to the form with
    // milliseconds.
    if (pos != t.size()) return std::nullopt;
    return toSeconds(p);
}

// Two generations, each at most half the limit.
class Cache {
public:
    // A hit in the older generation is not moved to the newer one, so that lookups need only the
    // shared lock.
    std::optional<double> find(const QString& text) const
    {
        std::shared_lock lock(m_mutex);
        auto it = m_current.constFind(text);
        if (it != m_current.cend()) return *it;
        it = m_previous.constFind(text);
        if (it != m_previous.cend()) return *it;
        return std::nullopt;
    }

    void store(const QString& text, double value)
    {
        std::unique_lock lock(m_mutex);
        // Runs before the insert, so with a limit of 50000 a store that finds 25000 current
        // entries makes them the older generation and drops the previous one.
        if (m_current.size() >= cacheLimit / 2) {
            m_previous = std::move(m_current);
            // Assigned explicitly so that the new generation starts empty whatever the move left
            // behind.
            m_current = QHash<QString, double>();
        }
        m_current.insert(text, value);
    }

    qsizetype count() const
    {
        std::shared_lock lock(m_mutex);
        return m_current.size() + m_previous.size();
    }

    void clear()
    {
        std::unique_lock lock(m_mutex);
        m_current.clear();
        m_previous.clear();
    }

private:
    mutable std::shared_mutex m_mutex;
    QHash<QString, double> m_current;
    QHash<QString, double> m_previous;
};

Cache& cache()
{
    // A local static is built on first use, and the language makes that initialization
    // thread-safe.
    static Cache c;
    return c;
}

} // namespace

std::optional<double> number(QStringView text)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    if (pos < n && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) ++pos;
    // Counts digits on both sides of the point, so ".5" and "5." pass while "." and "+" do not.
    qsizetype mantissaDigits = 0;
    while (pos < n && isDigit(text[pos])) ++pos, ++mantissaDigits;
    if (pos < n && text[pos] == QLatin1Char('.')) {
        ++pos;
        while (pos < n && isDigit(text[pos])) ++pos, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (pos < n && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        ++pos;
        if (pos < n && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) ++pos;
        qsizetype exponentDigits = 0;
        while (pos < n && isDigit(text[pos])) ++pos, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (pos != n) return std::nullopt;
    bool ok = false;
    const double value = text.toLatin1().toDouble(&ok); // C locale, independent of the process locale
    if (!std::isfinite(value)) return std::nullopt;
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> parseDate(QStringView text)
{
    if (auto s = isoWithFraction(text)) return s;
    if (auto s = isoOrRfcZone(text)) return s;
    if (auto s = spaced(text, false)) return s;
    if (auto s = spaced(text, true)) return s;
    return std::nullopt;
}

std::optional<double> isoDate(QStringView text)
{
    if (auto s = isoWithFraction(text)) return s;
    return isoOrRfcZone(text);
}

std::optional<double> dateSeconds(const QString& text)
{
    // Lookup and store lock separately, so no lock is held while parsing; two threads that miss on
    // one text both parse it and store the same value.
    if (auto hit = cache().find(text)) return hit;
    const std::optional<double> seconds = parseDate(text);
    if (seconds) cache().store(text, *seconds);
    return seconds;
}

std::optional<double> chronologySeconds(const QString& text)
{
    // Numbers come first, so "2025" means 2025 seconds, not a year; "1700000000000" is above 1e11
    // and gives 1700000000.
    if (const auto n = number(text)) return *n > 1e11 ? *n / 1000 : *n;
    return dateSeconds(text);
}

qsizetype cachedCount()
{
    return cache().count();
}

void clearCache()
{
    cache().clear();
}

} // namespace tolvane::SessionTimeText
