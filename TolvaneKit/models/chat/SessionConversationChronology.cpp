#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace tolvane::SessionConversationChronology {

namespace {

// Two generations, each at most half the limit: lookups read both, inserts go
// to the newer one, and a full newer generation replaces the older one.
class Memo {
public:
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
        if (m_current.size() >= kMemoLimit / 2) {
            m_previous = std::move(m_current);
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

Memo& memo()
{
    static Memo instance;
    return instance;
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Optional sign, digits with an optional fraction (at least one digit), and
// an optional exponent.
bool isNumberText(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        qsizetype exp = 0;
        while (i < n && isDigit(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

// Reads exactly `count` digits at `pos`.
bool digits(QStringView s, qsizetype pos, int count, int& out)
{
    if (pos + count > s.size()) return false;
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = s[pos + k];
        if (!isDigit(c)) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    out = v;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[m - 1];
}

enum class Zone { None, ColonOrZ, Compact };

// "yyyy-MM-dd?HH:mm:ss" then an optional fraction and the zone form given.
// `fractionDigits`: -1 any count of at least one, 0 none allowed, n exactly n.
std::optional<double> readForm(QStringView s, QChar separator, int fractionDigits, bool fractionRequired, Zone zone)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (s.size() < 19) return std::nullopt;
    if (!digits(s, 0, 4, y) || s[4] != u'-' || !digits(s, 5, 2, mo) || s[7] != u'-' || !digits(s, 8, 2, d) ||
        s[10] != separator || !digits(s, 11, 2, h) || s[13] != u':' || !digits(s, 14, 2, mi) || s[16] != u':' ||
        !digits(s, 17, 2, sec))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    qsizetype i = 19;
    double fraction = 0;
    if (i < s.size() && s[i] == u'.') {
        if (fractionDigits == 0) return std::nullopt;
        ++i;
        double scale = 0.1;
        int count = 0;
        while (i < s.size() && isDigit(s[i])) {
            fraction += (s[i].unicode() - '0') * scale;
            scale /= 10;
            ++i, ++count;
        }
        if (count == 0 || (fractionDigits > 0 && count != fractionDigits)) return std::nullopt;
    } else if (fractionRequired) {
        return std::nullopt;
    }
    int offset = 0;
    if (zone == Zone::None) {
        if (i != s.size()) return std::nullopt;
    } else {
        if (i >= s.size()) return std::nullopt;
        const QChar z = s[i];
        if (zone == Zone::ColonOrZ && z == u'Z') {
            if (i + 1 != s.size()) return std::nullopt;
        } else if (z == u'+' || z == u'-') {
            int oh = 0, om = 0;
            if (!digits(s, i + 1, 2, oh)) return std::nullopt;
            qsizetype j = i + 3;
            if (zone == Zone::ColonOrZ) {
                if (j >= s.size() || s[j] != u':') return std::nullopt;
                ++j;
            }
            if (!digits(s, j, 2, om) || j + 2 != s.size()) return std::nullopt;
            if (oh > 23 || om > 59) return std::nullopt;
            offset = (oh * 3600 + om * 60) * (z == u'-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    const qint64 whole = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec - offset;
    return double(whole) + fraction;
}

} // namespace

std::optional<double> parseDate(QStringView text)
{
    // In the order of the parsers: internet date-time with fraction, without,
    // then the three fallback patterns.
    if (auto v = readForm(text, u'T', -1, true, Zone::ColonOrZ)) return v;
    if (auto v = readForm(text, u'T', 0, false, Zone::ColonOrZ)) return v;
    if (auto v = readForm(text, u' ', 0, false, Zone::None)) return v;
    if (auto v = readForm(text, u' ', 3, true, Zone::None)) return v;
    if (auto v = readForm(text, u'T', 0, false, Zone::Compact)) return v;
    return std::nullopt;
}

std::optional<double> seconds(const QString& text)
{
    if (isNumberText(text)) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v)) return v > 100000000000.0 ? v / 1000.0 : v;
    }
    if (auto hit = memo().find(text)) return hit;
    const auto parsed = parseDate(text);
    if (parsed) memo().store(text, *parsed);
    return parsed;
}

std::optional<double> seconds(const SessionConversationEvent& event)
{
    if (!event.at) return std::nullopt;
    return seconds(*event.at);
}

bool isOrdered(const QList<SessionConversationEvent>& events)
{
    double last = -std::numeric_limits<double>::infinity();
    for (const SessionConversationEvent& e : events) {
        const auto t = seconds(e);
        if (!t) continue;
        if (*t < last) return false;
        last = *t;
    }
    return true;
}

std::optional<double> lastDatedSeconds(const QList<SessionConversationEvent>& events)
{
    for (auto it = events.crbegin(); it != events.crend(); ++it)
        if (auto t = seconds(*it)) return t;
    return std::nullopt;
}

QList<SessionConversationEvent> ordered(const QList<SessionConversationEvent>& events)
{
    const qsizetype n = events.size();
    // Each time text is read once per call.
    std::vector<std::optional<double>> times(static_cast<size_t>(n));
    bool inOrder = true;
    double last = -std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        times[size_t(i)] = seconds(events[i]);
        if (const auto& t = times[size_t(i)]) {
            if (*t < last) inOrder = false;
            last = *t;
        }
    }
    if (inOrder) return events;

    struct Dated {
        qsizetype position;
        double time;
        qsizetype followersBegin; // first undated follower (input position)
        qsizetype followersEnd;
    };
    std::vector<Dated> dated;
    qsizetype leadingEnd = 0;
    while (leadingEnd < n && !times[size_t(leadingEnd)]) ++leadingEnd;
    for (qsizetype i = leadingEnd; i < n;) {
        Dated d{i, *times[size_t(i)], i + 1, i + 1};
        qsizetype j = i + 1;
        while (j < n && !times[size_t(j)]) ++j;
        d.followersEnd = j;
        dated.push_back(d);
        i = j;
    }
    std::sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.position < b.position;
    });
    QList<SessionConversationEvent> out;
    out.reserve(n);
    for (qsizetype i = 0; i < leadingEnd; ++i) out.append(events[i]);
    for (const Dated& d : dated) {
        out.append(events[d.position]);
        for (qsizetype k = d.followersBegin; k < d.followersEnd; ++k) out.append(events[k]);
    }
    return out;
}

qsizetype memoCount()
{
    return memo().count();
}

void clearMemo()
{
    memo().clear();
}

} // namespace tolvane::SessionConversationChronology
