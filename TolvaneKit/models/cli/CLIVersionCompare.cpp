/*
 * Finds a version in free text, splits it into numbers and pre-release identifiers, and orders two
 * of them. Text flows from plain(), which scans for a version and otherwise falls back to the
 * first usable word, into parse(), which rejects what is not numeric, and then into compare().
 * Text that yields no version becomes an empty optional rather than an error, and isBehind() turns
 * that into false. The functions share no state.
 */
#include "TolvaneKit/models/cli/CLIVersionCompare.h"

#include <limits>

namespace tolvane::CLIVersionCompare {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isPreReleaseChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'.' ||
           u == u'-';
}

bool isV(QChar c)
{
    return c == QLatin1Char('v') || c == QLatin1Char('V');
}

// Returns `i` itself when no digit stands there, which versionEnd() uses to detect an empty run.
qsizetype digitsEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && isDigit(s.at(i))) ++i;
    return i;
}

// The end of a version core plus optional pre-release starting at `i`
// (digits "." digits, optionally "." digits, optionally "-" and at least one
// of [0-9A-Za-z.-]), each part as long as it can be; -1 when none starts here.
qsizetype versionEnd(const QString& s, qsizetype i)
{
    qsizetype end = digitsEnd(s, i);
    if (end == i || end >= s.size() || s.at(end) != QLatin1Char('.')) return -1;
    const qsizetype minorEnd = digitsEnd(s, end + 1);
    if (minorEnd == end + 1) return -1;
    end = minorEnd;
    if (end < s.size() && s.at(end) == QLatin1Char('.')) {
        const qsizetype patchEnd = digitsEnd(s, end + 1);
        // A dot without digits behind it is not consumed, so "1.2.x" yields "1.2".
        if (patchEnd > end + 1) end = patchEnd;
    }
    // A dash needs at least one valid character after it, so "1.2-" ends before the dash. "+" is
    // not in the set, so build metadata stops the match.
    if (end + 1 < s.size() && s.at(end) == QLatin1Char('-') && isPreReleaseChar(s.at(end + 1))) {
        qsizetype preEnd = end + 1;
        while (preEnd < s.size() && isPreReleaseChar(s.at(preEnd))) ++preEnd;
        end = preEnd;
    }
    return end;
}

// The leftmost match of  v?([0-9]+\.[0-9]+(?:\.[0-9]+)?(?:-[0-9A-Za-z.-]+)?)
// (case-insensitive) in linear time: a digit run that cannot start a version
// at its first digit cannot start one anywhere inside it either.
std::optional<QString> findVersion(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        if (isV(s.at(i)) && i + 1 < s.size() && isDigit(s.at(i + 1))) {
            const qsizetype end = versionEnd(s, i + 1);
            if (end >= 0) return s.mid(i, end - i);
            // Jumps over the whole digit run. Retrying from each digit inside it would make a long
            // run cost quadratic time.
            i = digitsEnd(s, i + 1);
            continue;
        }
        if (isDigit(s.at(i))) {
            const qsizetype end = versionEnd(s, i);
            if (end >= 0) return s.mid(i, end - i);
            i = digitsEnd(s, i);
            continue;
        }
        ++i;
    }
    return std::nullopt;
}

// Never returns 0, so callers must have ruled out equal texts first.
int literalOrder(const QString& a, const QString& b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0 ? -1 : 1;
}

// A release, with its empty list, ranks above any pre-release. Otherwise the first differing
// identifier decides, and a list that runs out first is older: "beta" comes before "beta.1".
int comparePreRelease(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty() && b.isEmpty()) return 0;
    if (a.isEmpty()) return 1;
    if (b.isEmpty()) return -1;
    for (qsizetype i = 0;; ++i) {
        const bool aEnded = i >= a.size();
        const bool bEnded = i >= b.size();
        if (aEnded && bEnded) return 0;
        if (aEnded) return -1;
        if (bEnded) return 1;
        const QString& x = a.at(i);
        const QString& y = b.at(i);
        if (x == y) continue;
        const std::optional<qint64> nx = parseInteger(x);
        const std::optional<qint64> ny = parseInteger(y);
        if (nx && ny) {
            if (*nx != *ny) return *nx < *ny ? -1 : 1;
            // Returning 0 here would call two different texts equal; by code unit "01" sorts
            // before "1".
            return literalOrder(x, y); // same value written differently ("01", "1")
        }
        // A numeric identifier ranks below a textual one, so "1.0.0-1" is older than "1.0.0-beta".
        if (nx) return -1;
        if (ny) return 1;
        return literalOrder(x, y);
    }
}

int order(qint64 a, qint64 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Covers both an empty text and a lone sign.
    if (i == text.size()) return std::nullopt;
    // Accumulate downwards so that the smallest value fits too.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isDigit(c)) return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Checks before multiplying, since signed overflow is undefined. With -922337203685477580
        // accumulated, digit 8 gives a bound of the same value and just fits; digit 9 raises the
        // bound to -922337203685477579, so the text is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The lowest value has no positive counterpart in 64 bits: "-9223372036854775808" parses, the
    // same digits without the minus do not.
    if (value == lowest) return std::nullopt;
    return -value;
}

std::optional<QString> plain(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (std::optional<QString> match = findVersion(trimmed)) {
        // findVersion() keeps a leading "v" in its match, so it is dropped here.
        if (isV(match->front())) match->remove(0, 1);
        return match;
    }
    // Fallback for text without a version: takes the first non-empty piece between separators, so
    // "vlatest (stable)" gives "latest". A lone "v" or nothing but separators gives none.
    QStringView rest(trimmed);
    if (isV(rest.front())) rest = rest.mid(1);
    qsizetype start = 0;
    while (start < rest.size()) {
        qsizetype end = start;
        while (end < rest.size() && rest.at(end) != QLatin1Char('+') && rest.at(end) != QLatin1Char('(') &&
               !rest.at(end).isSpace())
            ++end;
        if (end > start) return rest.mid(start, end - start).toString();
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<Parsed> parse(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const std::optional<QString> bare = plain(trimmed);
    if (!bare) return std::nullopt;

    const QStringList buildSplit = bare->split(QLatin1Char('+'), Qt::SkipEmptyParts);
    const QString version = buildSplit.isEmpty() ? *bare : buildSplit.front();

    // Only the first dash separates: "1.2.3-rc-1.2" has core "1.2.3" and the identifiers "rc-1"
    // and "2".
    const qsizetype dash = version.indexOf(QLatin1Char('-'));
    const QString core = dash < 0 ? version : version.left(dash);
    const QString preText = dash < 0 ? QString() : version.mid(dash + 1);

    const QStringList parts = core.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Words from the fallback in plain(), such as "nightly" or a bare "7", have a single part and
    // are refused here.
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    // A missing patch stays 0, so "1.2" and "1.2.0" compare as equal.
    qint64 numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<qint64> n = parseInteger(parts.at(i));
        if (!n) return std::nullopt;
        numbers[i] = *n;
    }
    Parsed parsed{numbers[0], numbers[1], numbers[2], {}};
    if (!preText.isEmpty()) parsed.pre = preText.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parsed;
}

int compare(const Parsed& a, const Parsed& b)
{
    if (const int c = order(a.major, b.major)) return c;
    if (const int c = order(a.minor, b.minor)) return c;
    if (const int c = order(a.patch, b.patch)) return c;
    return comparePreRelease(a.pre, b.pre);
}

std::optional<int> compare(const std::optional<QString>& a, const std::optional<QString>& b)
{
    const std::optional<Parsed> pa = parse(a);
    if (!pa) return std::nullopt;
    const std::optional<Parsed> pb = parse(b);
    if (!pb) return std::nullopt;
    return compare(*pa, *pb);
}

bool isBehind(const std::optional<QString>& installed, const std::optional<QString>& latest)
{
    // An empty optional never equals -1, so a version that cannot be parsed on either side is not
    // reported as behind.
    return compare(installed, latest) == -1;
}

} // namespace tolvane::CLIVersionCompare
