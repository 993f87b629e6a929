/*
 * Lists the links of a message in text order, without repeats, for copying or opening. `collect`
 * parses the markdown, gathers its link runs, adds bare web addresses found outside them, and
 * passes each through `make`, which decides what may be copied and whether there is an address to
 * open. Results are kept in a process-wide cache keyed by the message text. Its lock is held for
 * the lookup and the store but not for the parsing between them.
 */
#include "TolvaneKit/models/chat/ChatMessageLinks.h"

#include "TolvaneKit/models/chat/ConversationReadableLinks.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/InlineMarkdown.h"

#include <QtCore/QHash>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <mutex>

namespace tolvane::ChatMessageLinks {

namespace {

// `bytes` is the running sum of `entryBytes` over `entries`; both change together under `lock`.
struct Cache {
    std::mutex lock;
    QHash<QString, QList<ChatMessageLink>> entries;
    qsizetype bytes = 0;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// An estimate at two bytes per UTF-16 unit plus a flat allowance. It must give the same figure for
// the same entry each time, because replacing an entry subtracts a recomputed size.
qsizetype entryBytes(const QString& text, const QList<ChatMessageLink>& links)
{
    qsizetype size = text.size() * 2 + 64;
    for (const ChatMessageLink& link : links)
        size += (link.copyText.size() + link.label.size()) * 2 + (link.url ? link.url->toString().size() * 2 : 0) + 64;
    return size;
}

// `link` is empty when `make` refused the target. The range is kept even so, so that the bare
// address search cannot bring back an address inside it.
struct Found {
    qsizetype offset;
    qsizetype end;
    std::optional<ChatMessageLink> link;
};

} // namespace

const QSet<QString>& tokenQueryNames()
{
    // Names must be lower case here, since `holdsToken` lowers the query's names before looking
    // them up.
    static const QSet<QString> names{
        QStringLiteral("t"),        QStringLiteral("token"),   QStringLiteral("ticket"),
        QStringLiteral("sig"),      QStringLiteral("signature"), QStringLiteral("access_token"),
        QStringLiteral("auth"),     QStringLiteral("key"),     QStringLiteral("apikey"),
        QStringLiteral("api_key"),  QStringLiteral("x-amz-signature"), QStringLiteral("x-amz-security-token"),
        QStringLiteral("x-goog-signature")};
    return names;
}

bool holdsToken(const QUrl& url)
{
    // A user name or password in the address counts as a token even without a query.
    if (!url.userName().isEmpty() || !url.password().isEmpty()) return true;
    if (!url.hasQuery()) return false;
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    return std::any_of(items.cbegin(), items.cend(),
                       [](const auto& item) { return tokenQueryNames().contains(item.first.toLower()); });
}

QString label(const QString& text, const std::optional<QUrl>& url)
{
    QString t = text.trimmed();
    // Only empty text, or text that is itself a web address, gives way to host and path, which
    // leaves out the query; wording chosen by the writer stays.
    if (url && (t.isEmpty() || t.toLower().startsWith(QStringLiteral("http://")) ||
                t.toLower().startsWith(QStringLiteral("https://")))) {
        const QString host = url->host();
        t = host.isEmpty() ? url->toString(QUrl::FullyEncoded) : host;
        const QString path = url->path(QUrl::FullyEncoded);
        if (path != u"/") t += path;
    }
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (GraphemeText::count(t) <= labelLimit) return t;
    // Counting graphemes avoids cutting a combined character in half; the ellipsis takes the last
    // place, so the label is exactly `labelLimit` long.
    return GraphemeText::prefix(t, labelLimit - 1) + QChar(0x2026);
}

std::optional<ChatMessageLink> make(const QUrl& url, const QString& text)
{
    const QString t = text.trimmed();
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"http" || scheme == u"mailto") {
        if (!holdsToken(url)) return ChatMessageLink{url.toString(QUrl::FullyEncoded), label(t, url), url};
        // The address holds a token, so only the visible text can be offered, with nothing to
        // open. Without text, or when the text is itself such an address, no link is left.
        if (t.isEmpty()) return std::nullopt;
        const QUrl shown(t, QUrl::StrictMode);
        if (shown.isValid() && !shown.scheme().isEmpty() && holdsToken(shown)) return std::nullopt;
        return ChatMessageLink{t, label(t, std::nullopt), std::nullopt};
    }
    // An address without a scheme is treated like a path and copied decoded, with no URL to open;
    // schemes other than file are dropped.
    if (!scheme.isEmpty() && scheme != u"file") return std::nullopt;
    const QString c = scheme == u"file" ? url.path(QUrl::FullyDecoded) : url.toString(QUrl::FullyDecoded);
    if (c.isEmpty()) return std::nullopt;
    const QString shown = t.isEmpty() ? c : t;
    return ChatMessageLink{c, label(shown, std::nullopt), std::nullopt};
}

QList<ChatMessageLink> collect(const QString& text)
{
    if (text.isEmpty()) return {};
    // Plain prose without any of these marks returns before the lock and the markdown parser are
    // touched.
    if (!text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('/')) &&
        !text.contains(QStringLiteral("](")))
        return {};
    {
        std::lock_guard guard(cache().lock);
        const auto it = cache().entries.constFind(text);
        if (it != cache().entries.constEnd()) return *it;
    }

    const ReadableText rendered = InlineMarkdown::parse(text);
    const QString& plain = rendered.text();
    QList<Found> found;
    struct Pending {
        qsizetype offset;
        qsizetype end;
        QUrl url;
        QString text;
    };
    std::optional<Pending> pending;
    auto flush = [&] {
        if (!pending) return;
        found.append(Found{pending->offset, pending->end, make(pending->url, pending->text)});
        pending.reset();
    };
    for (const ReadableText::Run& run : rendered.runs()) {
        const qsizetype end = run.start + run.length;
        const QString runText = plain.mid(run.start, run.length);
        if (run.attributes.link) {
            // Styling splits one link into several runs: a link with a bold word in its middle
            // arrives as three. Touching runs with the same target are joined so they count as one
            // link with the whole text.
            if (pending && pending->url == *run.attributes.link && pending->end == run.start) {
                pending->end = end;
                pending->text += runText;
            } else {
                flush();
                pending = Pending{run.start, end, *run.attributes.link, runText};
            }
        } else {
            flush();
        }
    }
    // A link that reaches the end of the text has no following run to flush it.
    flush();

    QList<std::pair<qsizetype, qsizetype>> taken;
    taken.reserve(found.size());
    for (const Found& f : found) taken.append({f.offset, f.end});
    // The ranges are in text order and do not overlap, so a search finds the
    // one a match could overlap.
    auto overlaps = [&](qsizetype start, qsizetype end) {
        // Finds the first range ending after `start`. With ranges 5–10 and 20–25, a match at 10–18
        // skips the first and ends before the second, so it is free; a match at 8–12 hits the
        // first.
        auto it = std::lower_bound(taken.cbegin(), taken.cend(), start,
                                   [](const auto& range, qsizetype s) { return range.second <= s; });
        return it != taken.cend() && it->first < end;
    };
    if (plain.contains(QLatin1Char('.')) || plain.contains(QLatin1Char(':'))) {
        for (const auto& match : ConversationReadableLinks::detectWebAddresses(plain)) {
            const QString scheme = match.url.scheme().toLower();
            if (scheme != u"https" && scheme != u"http") continue;
            const qsizetype end = match.start + match.length;
            if (overlaps(match.start, end)) continue;
            found.append(Found{match.start, end, make(match.url, plain.mid(match.start, match.length))});
        }
    }
    // Bare addresses were appended after the markdown links, so text order has to be restored
    // before duplicates are dropped.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.offset < b.offset; });

    QList<ChatMessageLink> result;
    QSet<QString> seen;
    for (const Found& f : found) {
        // Of several links that copy the same text, the first in the message wins and supplies the
        // label.
        if (!f.link || seen.contains(f.link->copyText)) continue;
        seen.insert(f.link->copyText);
        result.append(*f.link);
    }

    const qsizetype bytes = entryBytes(text, result);
    std::lock_guard guard(cache().lock);
    Cache& c = cache();
    // At either limit the whole cache is emptied rather than evicting single entries.
    if (c.entries.size() >= cacheCountLimit || c.bytes + bytes > cacheByteBudget) {
        c.entries.clear();
        c.bytes = 0;
    }
    if (bytes <= cacheByteBudget) {
        const auto old = c.entries.constFind(text);
        // Another thread may have stored the same text while this one was parsing; its size comes
        // off before the insert replaces it, or `bytes` would count it twice.
        if (old != c.entries.constEnd()) c.bytes -= entryBytes(text, *old);
        c.entries.insert(text, result);
        c.bytes += bytes;
    }
    return result;
}

qsizetype cacheCount()
{
    std::lock_guard guard(cache().lock);
    return cache().entries.size();
}

void clearCache()
{
    std::lock_guard guard(cache().lock);
    cache().entries.clear();
    cache().bytes = 0;
}

} // namespace tolvane::ChatMessageLinks
