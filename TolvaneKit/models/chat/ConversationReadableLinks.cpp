/*
 * Rewrites the links of a message in up to three passes over a copy: unwanted markup links are
 * removed, then web addresses and last file paths are found in the text and linked. Each finder
 * matches broadly by regex, trims trailing punctuation from the match and drops what does not
 * parse or does not fit the machine. Trimming cuts only at the end, so the start of a match stays
 * valid and only its length is taken from the trimmed text. File links can be turned back into
 * their path.
 */
#include "TolvaneKit/models/chat/ConversationReadableLinks.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

namespace tolvane::ConversationReadableLinks {

namespace {

const QRegularExpression& filePathRegex()
{
    // At least one more character must follow the prefix, so "/root/" alone is no match. The
    // lookbehind keeps a drive letter from being taken out of a longer word, as the "c" in
    // "abc:\x" would be.
    static const QRegularExpression re(
        QStringLiteral("(?:/tmp/claude-|/opt/(?:shared-handoffs|tn-worktrees)/|/var/www/vhosts/[^\\s<>\"'`()/]+/|"
                       "/root/|/Users/|(?<![A-Za-z0-9])[A-Za-z]:\\\\)[^\\s<>\"'`()]+"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& windowsDriveRegex()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]:\\\\"));
    return re;
}

// Web addresses: an explicit http(s) scheme, a "www." host, or a bare host
// name with a common top-level domain (not part of a mail address).
const QRegularExpression& webRegex()
{
    // For bare hosts, the lookbehind refuses a start right after "@" or inside a word, and the
    // lookahead refuses an ending that runs on, so "example.community" is not cut to
    // "example.com".
    static const QRegularExpression re(
        QStringLiteral("(?i)(?:\\bhttps?://[^\\s<>\"'`]+"
                       "|(?<![@\\w.-])www\\.[a-z0-9-]+(?:\\.[a-z0-9-]+)+(?:[/?#][^\\s<>\"'`]*)?"
                       "|(?<![@\\w.-/])[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)*"
                       "\\.(?:com|org|net|io|dev|app|ai|co|edu|gov|info|me|us|uk|de|fr)"
                       "(?![\\w@-])(?:[/?#][^\\s<>\"'`]*)?)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Drops trailing punctuation, keeping a closing bracket that closes one
// opened inside the address.
QString trimAddress(QString s)
{
    for (;;) {
        if (s.isEmpty()) return s;
        const QChar last = s.back();
        if (QStringLiteral(".,;:!?'\"").contains(last)) {
            s.chop(1);
            continue;
        }
        if (last == u')' || last == u']' || last == u'}') {
            const QChar open = last == u')' ? QLatin1Char('(') : last == u']' ? QLatin1Char('[') : QLatin1Char('{');
            // "a_(b)" has one bracket of each kind and keeps its last one; "a_b)" has 0 opening
            // against 1 closing and loses it. The loop then looks at the new last character, so
            // "a_b)." loses both.
            if (s.count(open) < s.count(last)) {
                s.chop(1);
                continue;
            }
        }
        return s;
    }
}

QString classify(const QString& path)
{
    if (path.startsWith(QStringLiteral("/Users/"))) return QStringLiteral("macos");
    if (windowsDriveRegex().match(path).hasMatch()) return QStringLiteral("windows");
    // Everything else counts as linux, which holds for the remaining prefixes that the path regex
    // lets through.
    return QStringLiteral("linux");
}

} // namespace

QString defaultMachineOS(const QString& machine)
{
    return machine == u"server" ? QStringLiteral("linux") : QStringLiteral("unknown");
}

QList<WebMatch> detectWebAddresses(const QString& text)
{
    QList<WebMatch> out;
    auto it = webRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString trimmed = trimAddress(m.captured(0));
        if (trimmed.isEmpty()) continue;
        const bool hasScheme = trimmed.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                               trimmed.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
        // The added scheme serves parsing only; the recorded length is that of the text as
        // written, so the range still fits the message.
        const QUrl url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty()) continue;
        out.append(WebMatch{m.capturedStart(0), trimmed.size(), url});
    }
    return out;
}

QUrl fileURL(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("tolvane-file"));
    url.setHost(QStringLiteral("open"));
    // Encoding all reserved characters but "/" keeps "&", "#" or "%" in a path from breaking the
    // query: "/root/a b&c" becomes "path=/root/a%20b%26c", which filePath decodes again.
    url.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")), QUrl::StrictMode);
    return url;
}

std::optional<QString> filePath(const QUrl& url)
{
    if (url.scheme() != u"tolvane-file" || url.host() != u"open") return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("path"))) return std::nullopt;
    return query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
}

ReadableText annotate(const ReadableText& input, bool allowFilePaths, const std::optional<QString>& fileMachine,
                      const MachineOSLookup& osOf)
{
    ReadableText copy = input;
    // Web links stay links, and so do the app's own links (the window's
    // router takes them); every other markup link ("file:" among them)
    // becomes plain text.
    for (const ReadableText::Run& run : input.links()) {
        const QString scheme = run.attributes.link->scheme().toLower();
        // A link without a scheme is removed too, as its empty scheme equals none of the three.
        if (scheme != u"https" && scheme != u"http" && scheme != u"tolvane") copy.removeLink(run.start, run.length);
    }
    const QString& text = copy.text();
    // Every web match holds a dot or a colon and every path match a slash or a backslash, so text
    // without them skips the costly regexes.
    const bool scanWeb = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(':'));
    const bool scanPaths = allowFilePaths && fileMachine &&
                           (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')));
    if (!scanWeb && !scanPaths) return copy;

    // Every link is applied in one pass over the runs: a link at a time walks
    // the whole text for each address, which a message with thousands of
    // addresses makes quadratic.
    if (scanWeb) {
        // Both lists grow together, because the callback finds the address for a range by the
        // range's index.
        QList<ReadableText::Range> ranges;
        QList<QUrl> urls;
        for (const WebMatch& m : detectWebAddresses(text)) {
            const QString scheme = m.url.scheme().toLower();
            if (scheme != u"https" && scheme != u"http") continue;
            ranges.append(ReadableText::Range{m.start, m.length});
            urls.append(m.url);
        }
        copy.updateRanges(ranges, [&urls](qsizetype i, ReadableText::Attributes& a) { a.link = urls.at(i); });
    }
    if (scanPaths) {
        // An empty lookup function falls back to the default; any answer but the three known
        // systems leaves the paths as plain text.
        const QString system = osOf ? osOf(*fileMachine) : defaultMachineOS(*fileMachine);
        if (system == u"linux" || system == u"macos" || system == u"windows") {
            QList<ReadableText::Range> ranges;
            QList<QUrl> urls;
            auto it = filePathRegex().globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                QString path = m.captured(0);
                while (!path.isEmpty() && QStringLiteral(".,;:!?)]}").contains(path.back())) path.chop(1);
                // A path shaped for another system stays plain: "/Users/x" in a message from a
                // linux machine gets no link.
                if (path.isEmpty() || classify(path) != system) continue;
                const QUrl url = fileURL(path);
                if (!url.isValid()) continue;
                ranges.append(ReadableText::Range{m.capturedStart(0), path.size()});
                urls.append(url);
            }
            copy.updateRanges(ranges, [&urls](qsizetype i, ReadableText::Attributes& a) {
                a.link = urls.at(i);
                a.intent = ReadableText::Code;
            });
        }
    }
    return copy;
}

} // namespace tolvane::ConversationReadableLinks
