#include "TolvaneKit/models/pages/TolvanePage.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SafeTitle.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QHash>

#include <QtCore/QSysInfo>

#include <algorithm>
#include <cstring>

#include <memory>
#include <mutex>

namespace tolvane {

namespace {

std::optional<QDateTime> pagesParseISO(const QString& text)
{
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate);
    // An internet date-time names its offset ("Z" or "+hh:mm").
    if (!d.isValid() || d.timeSpec() == Qt::LocalTime) return std::nullopt;
    return d;
}

QString pagesUnit(qint64 n, const char* unit)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" ago");
}

} // namespace

TolvanePage::SessionRef TolvanePage::SessionRef::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionRef{r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id")};
}

QJsonObject TolvanePage::SessionRef::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

TolvanePage TolvanePage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    TolvanePage p;
    p.pageId = r.required<QString>(u"pageId");
    p.title = r.required<QString>(u"title");
    p.url = r.required<QString>(u"url");
    p.version = r.required<qint64>(u"version");
    p.createdAt = r.optional<QString>(u"createdAt");
    p.updatedAt = r.optional<QString>(u"updatedAt");
    p.sessionRef = r.optional<SessionRef>(u"sessionRef");
    p.sessionTitle = r.optional<QString>(u"sessionTitle");
    return p;
}

QJsonObject TolvanePage::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("pageId"), pageId);
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("url"), url);
    w.set(QStringLiteral("version"), version);
    w.setOptional(QStringLiteral("createdAt"), createdAt);
    w.setOptional(QStringLiteral("updatedAt"), updatedAt);
    if (sessionRef) w.set(QStringLiteral("sessionRef"), QJsonValue(sessionRef->toJson()));
    w.setOptional(QStringLiteral("sessionTitle"), sessionTitle);
    return w.toObject();
}

QString pagesFullRelativeAge(const QDateTime& date, const QDateTime& now)
{
    const qint64 s = date.secsTo(now);
    if (s < 60) return QStringLiteral("just now");
    const qint64 minutes = s / 60, hours = s / 3600, days = s / 86400;
    if (days >= 365) return pagesUnit(days / 365, "year");
    if (days >= 30) return pagesUnit(days / 30, "month");
    if (days >= 7) return pagesUnit(days / 7, "week");
    if (days >= 1) return pagesUnit(days, "day");
    if (hours >= 1) return pagesUnit(hours, "hour");
    return pagesUnit(minutes, "minute");
}

QString TolvanePage::updatedLine(const QDateTime& now) const
{
    QString age = QStringLiteral("a while ago");
    if (updatedAt) {
        if (const auto date = pagesParseISO(*updatedAt)) age = pagesFullRelativeAge(*date, now);
    }
    return QStringLiteral("Updated ") + age + QStringLiteral(" \u00B7 version ") + QString::number(version);
}

QString TolvanePage::sessionName() const
{
    if (!sessionRef) return QString();
    QString cli = sessionRef->cli;
    if (!cli.isEmpty()) cli[0] = cli.at(0).toUpper();
    QString machine = sessionRef->machine;
    if (const auto row = MachineRegistrySnapshot::row(MachineID(sessionRef->machine))) machine = row->shortName;
    return cli + QStringLiteral(" session on ") + machine;
}

QString TolvanePage::madeByLine() const
{
    if (!sessionRef) return QStringLiteral("Made outside a session");
    return QStringLiteral("Made by ") + sessionName();
}

QString TolvanePage::sendsLine() const
{
    if (!sessionRef) return QStringLiteral("Not linked to a session");
    return QStringLiteral("Sends saves to: ") + SafeTitle::text(sessionTitle, sessionName());
}

QUrl TolvanePageLink::url() const
{
    return QUrl(TolvanePagesHost::origin().prefix() + QStringLiteral("/p/") + pageId + QLatin1Char('/'));
}

const TolvanePageLink::Patterns& TolvanePageLink::patterns(const TolvanePagesHost::Origin& origin)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const Patterns>> byPrefix;
    const QString prefix = origin.prefix();
    std::lock_guard guard(lock);
    auto& slot = byPrefix[prefix];
    if (!slot) {
        const QString url = QRegularExpression::escape(prefix) + QStringLiteral("/p/");
        const QString id = QStringLiteral("[A-Za-z0-9_-]{22}");
        auto made = std::make_shared<Patterns>();
        made->pageIdRegex.setPattern(QStringLiteral("\\A") + url + QLatin1Char('(') + id +
                                     QStringLiteral(")/?(?:[?#][^\\n]*)?\\z"));
        made->findRegex.setPattern(QStringLiteral("(?:\\[([^\\]\\n]*)\\]\\()?(") + url + id +
                                   QStringLiteral("/?(?:[?#][^\\s)>\\]]*)?)"));
        made->standaloneRegex.setPattern(QStringLiteral("\\A(?:\\[[^\\]\\n]*\\]\\(") + url + id +
                                         QStringLiteral("/?(?:[?#][^\\s)]*)?\\)|<?") + url + id +
                                         QStringLiteral("/?(?:[?#]\\S*)?>?)\\z"));
        for (QRegularExpression* re : {&made->pageIdRegex, &made->findRegex, &made->standaloneRegex}) {
            re->optimize();
            if (!re->isValid()) qFatal("page link pattern does not compile: %s", qPrintable(re->errorString()));
        }
        slot = std::move(made);
    }
    return *slot; // never removed, so the reference stays valid
}

const TolvanePageLink::Patterns& TolvanePageLink::patterns()
{
    return patterns(TolvanePagesHost::origin());
}

namespace {

// Page links are found by plain scans rather than by the find pattern: the
// pattern's optional markdown prefix keeps the engine from skipping ahead to
// the address, and text without the address costs one vectorised byte scan.

bool pagesIsIdChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

bool pagesEndsQueryRun(char16_t c)
{
    // What `[^\s)>\]]` leaves out (`\s` without Unicode properties).
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u')' || c == u'>' ||
           c == u']';
}

constexpr qsizetype kPagesLowByte = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0 : 1;

/// The first `c` (a Latin-1 unit, not NUL) in [from, to), else `to`: memchr over
/// the bytes, skipping hits in the other byte of a unit.
qsizetype pagesIndexOf(const char16_t* text, qsizetype from, qsizetype to, char16_t c)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    qsizetype at = from * 2;
    const qsizetype end = to * 2;
    while (at < end) {
        const void* hit = std::memchr(bytes + at, int(c), size_t(end - at));
        if (!hit) return to;
        const qsizetype byte = static_cast<const unsigned char*>(hit) - bytes;
        if (byte % 2 == kPagesLowByte && text[byte / 2] == c) return byte / 2;
        at = byte + 1;
    }
    return to;
}

/// The last `c` in [from, to), else -1.
qsizetype pagesLastIndexOf(const char16_t* text, qsizetype from, qsizetype to, char16_t c)
{
#if defined(__GLIBC__)
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const qsizetype begin = from * 2;
    qsizetype end = to * 2;
    while (end > begin) {
        const void* hit = ::memrchr(bytes + begin, int(c), size_t(end - begin));
        if (!hit) return -1;
        const qsizetype byte = static_cast<const unsigned char*>(hit) - bytes;
        if (byte % 2 == kPagesLowByte && text[byte / 2] == c) return byte / 2;
        end = byte;
    }
    return -1;
#else
    for (qsizetype i = to - 1; i >= from; --i)
        if (text[i] == c) return i;
    return -1;
#endif
}

/// Finds "<origin>/p/" in a text.
class PagesAddressScan {
public:
    PagesAddressScan(QStringView text, const QString& prefix)
        : text_(reinterpret_cast<const char16_t*>(text.utf16())), size_(text.size()), prefix_(prefix),
          anchor_(prefix.indexOf(u'/'))
    {
    }

    /// The start of the first address at or after `from`, else -1: a scan
    /// for the prefix's first "/", then a compare of the whole prefix.
    qsizetype next(qsizetype from) const
    {
        qsizetype at = from + anchor_;
        while (at < size_) {
            at = pagesIndexOf(text_, at, size_, u'/');
            if (at >= size_) return -1;
            if (startsAt(at - anchor_)) return at - anchor_;
            ++at;
        }
        return -1;
    }

    bool startsAt(qsizetype start) const
    {
        const qsizetype n = prefix_.size();
        return start >= 0 && start + n <= size_ &&
               std::memcmp(text_ + start, prefix_.utf16(), size_t(n) * sizeof(char16_t)) == 0;
    }

    bool any() const { return anchor_ >= 0 && next(0) >= 0; }

    /// The end of the address at `start` (the end of the find pattern's
    /// address group), and its id; -1 when no 22-character id follows.
    qsizetype addressEnd(qsizetype start, QStringView* id) const
    {
        qsizetype at = start + prefix_.size();
        const qsizetype idStart = at;
        while (at < size_ && at - idStart < 22 && pagesIsIdChar(text_[at])) ++at;
        if (at - idStart != 22) return -1;
        *id = QStringView(text_ + idStart, 22);
        if (at < size_ && text_[at] == u'/') ++at;
        if (at < size_ && (text_[at] == u'?' || text_[at] == u'#')) {
            ++at;
            while (at < size_ && !pagesEndsQueryRun(text_[at])) ++at;
        }
        return at;
    }

    const char16_t* text() const { return text_; }
    qsizetype size() const { return size_; }

private:
    const char16_t* text_;
    qsizetype size_;
    const QString& prefix_;
    qsizetype anchor_;
};

QString pagesAddressPrefix(const TolvanePagesHost::Origin& origin)
{
    return origin.prefix() + QStringLiteral("/p/");
}

} // namespace

QList<TolvanePageLink> TolvanePageLink::find(const QString& text)
{
    // The matches are those of `patterns().findRegex` taken globally: a match
    // starts at the leftmost "[" from which the first "]" or line end is a
    // "](" right before a page address, else at the address itself; a match
    // ends where its address group ends, and the next search starts there.
    QList<TolvanePageLink> out;
    const QString prefix = pagesAddressPrefix(TolvanePagesHost::origin());
    const PagesAddressScan scan(text, prefix);
    const char16_t* t = scan.text();
    const qsizetype n = scan.size();
    QHash<QStringView, qsizetype> seen;
    qsizetype searchFrom = 0;   // where the pattern's next search would start
    // The first "]" or line end at or after `closerAt` is `closer` (kept, so
    // many addresses after one open "[" do not rescan the rest of the text).
    qsizetype closerAt = -1;
    qsizetype closer = -1;
    const auto firstCloser = [&](qsizetype from) {
        if (closerAt < 0 || from < closerAt || from > closer) {
            closerAt = from;
            closer = std::min(pagesIndexOf(t, from, n, u']'), pagesIndexOf(t, from, n, u'\n'));
        }
        return closer;
    };
    const auto add = [&](QStringView id, std::optional<QStringView> rawText) {
        std::optional<QString> linkText;
        if (rawText) {
            QStringView v = *rawText;
            while (!v.isEmpty() && (v.front() == u' ' || v.front() == u'\t')) v = v.mid(1);
            while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t')) v.chop(1);
            if (!v.isEmpty() && !v.startsWith(u"https://")) linkText = v.toString();
        }
        const auto found = seen.constFind(id);
        if (found == seen.cend()) {
            seen.insert(id, out.size());
            out.append(TolvanePageLink{id.toString(), std::move(linkText)});
        } else if (!out[*found].linkText && linkText) {
            out[*found].linkText = std::move(linkText);
        }
    };

    for (qsizetype u = scan.next(0); u >= 0; u = scan.next(std::max(u + 1, searchFrom))) {
        QStringView id;
        const qsizetype end = scan.addressEnd(u, &id);
        if (end < 0) continue;
        const bool markdownClose = u - 2 >= searchFrom && t[u - 2] == u']' && t[u - 1] == u'(';
        // The nearest "[" before the address with no "]" or line end after it.
        const qsizetype openLimit = markdownClose ? u - 2 : u;
        qsizetype open = pagesLastIndexOf(t, searchFrom, openLimit, u'[');
        if (open >= 0 && (pagesIndexOf(t, open + 1, openLimit, u']') < openLimit ||
                          pagesIndexOf(t, open + 1, openLimit, u'\n') < openLimit))
            open = -1;
        if (open < 0) {
            add(id, std::nullopt);
            searchFrom = end;
            continue;
        }
        // The leftmost "[" of that run.
        const qsizetype barrier = std::max(pagesLastIndexOf(t, searchFrom, open, u']'),
                                           pagesLastIndexOf(t, searchFrom, open, u'\n'));
        open = pagesIndexOf(t, std::max(barrier + 1, searchFrom), open, u'[');
        if (markdownClose) {
            add(id, QStringView(t + open + 1, u - 2 - open - 1));
            searchFrom = end;
            continue;
        }
        // The "[" is still open at this address: when its first "]" starts a
        // markdown link to a page, that link is the match and this address is
        // part of its text.
        const qsizetype close = firstCloser(end);
        QStringView laterId;
        const qsizetype later = close + 2;
        if (close < n && t[close] == u']' && later < n && t[close + 1] == u'(' && scan.startsAt(later)) {
            const qsizetype laterEnd = scan.addressEnd(later, &laterId);
            if (laterEnd >= 0) {
                add(laterId, QStringView(t + open + 1, close - open - 1));
                searchFrom = laterEnd;
                continue;
            }
        }
        add(id, std::nullopt);
        searchFrom = end;
    }
    return out;
}

std::optional<TolvanePageLink> TolvanePageLink::standalone(const QString& text)
{
    const TolvanePagesHost::Origin origin = TolvanePagesHost::origin();
    const QString prefix = pagesAddressPrefix(origin);
    if (!PagesAddressScan(text, prefix).any()) return std::nullopt;
    const QString trimmed = text.trimmed();
    const QList<TolvanePageLink> links = find(trimmed);
    if (links.size() != 1) return std::nullopt;
    if (!patterns(origin).standaloneRegex.match(trimmed).hasMatch()) return std::nullopt;
    return links.first();
}

std::optional<QString> TolvanePageLink::pageIdFrom(const QString& text)
{
    const TolvanePagesHost::Origin origin = TolvanePagesHost::origin();
    if (!text.startsWith(pagesAddressPrefix(origin))) return std::nullopt;
    const QRegularExpressionMatch m = patterns(origin).pageIdRegex.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

} // namespace tolvane
