#include "TolvaneKit/models/chat/NotDeliveredCardContext.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <QtCore/QHash>

#include <cmath>

namespace tolvane::NotDeliveredCardContext {

namespace {

const QString kRedacted = QStringLiteral("[REDACTED]");
const QString kPagePrefix = QStringLiteral("[Tolvane page notice — not from Vesk] ");

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

const QRegularExpression& bracketMarkerRegex()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:<pasted_content[^>]*>\\s*)?\\[([^\\]\\n]+?)\\s+[—–-]+\\s*(?:[^\\]\\n]*?[\\s,;:—–-])?"
                       "not from Vesk\\]\\s*"),
        kCaseless | kUnicode);
    return re;
}

const QRegularExpression& leadingBracketStripRegex()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:<pasted_content[^>]*>\\s*)?\\[[^\\]\\n]+?\\s+[—–-]+\\s*(?:[^\\]\\n]*?[\\s,;:—–-])?"
                       "not from Vesk\\]\\s*(?:[:—–-]\\s*)?"),
        kCaseless | kUnicode);
    return re;
}

const QRegularExpression& pageAnswerTitleRegex()
{
    static const QRegularExpression re(QStringLiteral("Answers saved on \"([^\"\\n]{1,120})\""));
    return re;
}

QString stripPastedTags(const QString& text)
{
    static const QRegularExpression open(QStringLiteral("^\\s*<pasted_content[^>]*>\\s*"), kCaseless | kUnicode);
    static const QRegularExpression close(QStringLiteral("\\s*</pasted_content>\\s*$"), kCaseless | kUnicode);
    QString out = text;
    out.remove(open);
    out.remove(close);
    return out.trimmed();
}

QString clamp(const QString& text, qsizetype maxLength)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), kUnicode);
    QString s = text;
    s.replace(space, QStringLiteral(" "));
    s = s.trimmed();
    if (GraphemeText::count(s) <= maxLength) return s;
    return GraphemeText::trimmedTrailingSpaces(GraphemeText::prefix(s, maxLength - 1)) + QStringLiteral("…");
}

QString formatHelperMarkerName(const QString& name)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("tolvane rudez report"), QStringLiteral("RUDEZ report")},
        {QStringLiteral("tolvane helper notice"), QStringLiteral("Helper notice")},
        {QStringLiteral("tolvane helper report"), QStringLiteral("Helper report")},
        {QStringLiteral("tolvane page notice"), QStringLiteral("Page notice")},
        {QStringLiteral("tolvane error inbox"), QStringLiteral("Error inbox")},
        {QStringLiteral("tolvane handoff"), QStringLiteral("Handoff")},
        {QStringLiteral("tolvane diagnostics"), QStringLiteral("Diagnostics")},
        {QStringLiteral("tolvane test"), QStringLiteral("Test notice")},
    };
    const QString trimmed = name.trimmed();
    const QString lower = trimmed.toLower();
    const auto it = table.constFind(lower);
    if (it != table.cend()) return *it;
    static const QString assignment = QStringLiteral("tolvane assignment from ");
    // The trimmed name loses the prefix's final space when nothing follows it.
    if (lower == assignment.trimmed()) return QStringLiteral("Assignment");
    if (lower.startsWith(assignment)) {
        QString rest = trimmed.mid(assignment.size());
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
        while (rest.endsWith(QLatin1Char(' '))) rest.chop(1);
        return rest.isEmpty() ? QStringLiteral("Assignment") : clamp(rest, 40);
    }
    return clamp(trimmed, 40);
}

QString rawText(const SessionConversationEvent& e)
{
    if (e.displayContent) {
        const QString trimmed = e.displayContent->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return e.content.value_or(QString());
}

std::optional<QString> safePageNoticeText(const QString& text)
{
    const QString reduced = stripPastedTags(SessionConversationDisplay::visibleUserContent(text));
    if (!reduced.startsWith(kPagePrefix)) return std::nullopt;
    const QRegularExpressionMatch m = pageAnswerTitleRegex().match(reduced.mid(kPagePrefix.size()));
    if (m.hasMatch()) return QStringLiteral("Answers saved on ") + m.captured(1).simplified() + QStringLiteral(" — Open");
    return QStringLiteral("Tolvane page update");
}

QString firstCleanLine(const QString& text)
{
    struct Step {
        QRegularExpression re;
        QString with;
    };
    static const QList<Step> steps{
        {QRegularExpression(QStringLiteral("^(?:>\\s*)+"), kUnicode), QString()},
        {QRegularExpression(QStringLiteral("^#{1,6}\\s+"), kUnicode), QString()},
        {QRegularExpression(QStringLiteral("^(?:[-*+]|\\d+[.)])\\s+(?:\\[[ xX]\\]\\s+)?"), kUnicode), QString()},
        {QRegularExpression(QStringLiteral("!?\\[([^\\]]+)\\]\\([^)]*\\)")), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("\\*\\*|__|~~|`")), QString()},
        {QRegularExpression(QStringLiteral("(^|\\s)\\*+([^*]+?)\\*+(?=\\s|[.,;:!?)]|$)"), kUnicode), QStringLiteral("\\1\\2")},
        {QRegularExpression(QStringLiteral("\\s+"), kUnicode), QStringLiteral(" ")},
    };
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString& line : text.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("```")) || trimmed.startsWith(QStringLiteral("~~~")))
            continue;
        QString out = line;
        for (const Step& step : steps) out.replace(step.re, step.with);
        out = out.trimmed();
        if (!out.isEmpty()) return out;
    }
    return QString();
}

std::optional<QString> truncatePreview(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (GraphemeText::count(t) <= 60) return t;
    return GraphemeText::trimmedTrailingSpaces(GraphemeText::prefix(t, 59)) + QStringLiteral("…");
}

std::optional<QDateTime> parseDate(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    std::optional<double> seconds = SessionConversationChronology::seconds(*text);
    if (!seconds) {
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty()) return std::nullopt;
        seconds = SessionConversationChronology::parseDate(trimmed);
    }
    if (!seconds || std::abs(*seconds) > 1e14) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000.0)), Qt::UTC);
}

QString withPlainSpaces(QString s)
{
    s.replace(QChar(0x202F), QLatin1Char(' '));
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    return s;
}

// Expands "$1"-style group references of a replacement template.
QString expand(const QString& replacement, const QRegularExpressionMatch& m)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'$' && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
            out += m.captured(replacement[i + 1].digitValue());
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A match whose dropped part (a group the template does not keep) is already
// a redaction marker is left alone, so that a later pattern never re-redacts
// "[REDACTED]" into "[REDACTED]]".
bool alreadyRedacted(const QString& replacement, const QRegularExpressionMatch& m)
{
    for (int group = 1; group <= m.lastCapturedIndex(); ++group) {
        if (replacement.contains(QLatin1Char('$') + QString::number(group))) continue;
        if (m.captured(group).startsWith(QStringLiteral("[REDACTED"))) return true;
    }
    return false;
}

QList<RedactionPattern> makePatterns()
{
    struct Source {
        const char* pattern;
        const char* replacement;
        bool caseless;
    };
    static const Source sources[] = {
        // 1. private keys in PEM form, through the end marker or the end of the text
        {R"(-----BEGIN ((?:[A-Z0-9]+ )*)PRIVATE KEY-----[\s\S]*?(?:-----END \1PRIVATE KEY-----|\z))", "[REDACTED]", false},
        // 2. Anthropic API keys
        {R"(sk-ant-[A-Za-z0-9_-]{8,})", "[REDACTED]", false},
        // 3. OpenAI-style secret keys
        {R"(\bsk-[A-Za-z0-9_-]{16,})", "[REDACTED]", false},
        // 4. Stripe secret and restricted keys
        {R"(\b(?:sk|rk)_(?:live|test)_[A-Za-z0-9]{8,})", "[REDACTED]", false},
        // 5. Stripe webhook signing secrets
        {R"(\bwhsec_[A-Za-z0-9]{8,})", "[REDACTED]", false},
        // 6. GitHub classic and fine-grained tokens, GitLab personal access tokens
        {R"(\b(?:(?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{16,}|github_pat_[A-Za-z0-9_]{16,}|glpat-[A-Za-z0-9_-]{10,}))",
         "[REDACTED]", false},
        // 7. Slack tokens
        {R"(\bxox[abprs]-[A-Za-z0-9-]{6,})", "[REDACTED]", false},
        // 8. Hugging Face tokens, Tailscale auth keys, npm tokens
        {R"(\b(?:hf_[A-Za-z0-9]{12,}|tskey-[A-Za-z0-9_-]{8,}|npm_[A-Za-z0-9_-]{8,}))", "[REDACTED]", false},
        // 9. AWS access key ids and Google API keys
        {R"(\b(?:AKIA|ASIA)[A-Z0-9]{16}\b|AIza[A-Za-z0-9_-]{30,})", "[REDACTED]", false},
        // 10. JSON Web Tokens
        {R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]*)", "[REDACTED]", false},
        // 11. the password in a URL's user part
        {R"((:\/\/[^\s\/:@]+:)([^\s\/@]+)(@))", "$1[REDACTED]$3", false},
        // 12. a code query parameter
        {R"(([?&#]code=)(?!(?:true|false|null|none|error|denied|cancel|failed|test|fake|placeholder)\b)([^\s"'<>&#]{6,}))",
         "$1[REDACTED]", true},
        // 13. an authorisation scheme and its credential
        {R"(\b([Bb][Ee][Aa][Rr][Ee][Rr]|[Bb][Aa][Ss][Ii][Cc]|[Tt][Oo][Kk][Ee][Nn])\s+([A-Za-z0-9._~+\/-]{12,}=*))",
         "$1 [REDACTED]", false},
        // 14. an authorisation or key header and its value
        {R"((\b(?:[Aa][Uu][Tt][Hh][Oo][Rr][Ii][Zz][Aa][Tt][Ii][Oo][Nn]|[Xx]-[\w-]*(?:[Aa][Pp][Ii]-?[Kk][Ee][Yy]|[Tt][Oo][Kk][Ee][Nn]|[Ss][Ee][Cc][Rr][Ee][Tt]|[Aa][Uu][Tt][Hh]))["']?\s*[:=]\s*["']?)([^\s"']+))",
         "$1[REDACTED]", false},
        // 15. a secret command-line option
        {R"((--(?:password|passwd|pass|token|api-key|secret|client-secret)(?:\s+|=)(?!-))([^\s"']+))", "$1[REDACTED]",
         true},
        // 16. a user and password option
        {R"(((?:^|\s)(?:-u|--user)(?:\s+|=)[^\s:]+:)(\S+))", "$1[REDACTED]", false},
        // 17. a secret-looking assignment
        {R"(((?:^|[^A-Za-z0-9_.-])(?:[A-Za-z0-9]{1,32}[_.-]){0,6}(?:auth[_-]?token|access[_-]?token|refresh[_-]?token|api[_-]?key|apikey|access[_-]?key|private[_-]?key|secret[_-]?key|client[_-]?secret|credential|secret|token|passwd|password|pwd|pass|pin|[a-z][A-Za-z0-9]{0,31}(?:ApiKey|AccessKey|PrivateKey|SecretKey|ClientSecret|AuthToken|AccessToken|RefreshToken|Password|Passwd|Secret|Token)|[A-Za-z0-9_.-]*[_.-](?:key|KEY|Key))(?!(?:max|min|total|input|output|prompt|completion|cached|reasoning))["']?\s*[=:]\s*["']?)([^"'\s,;\)\]}]{4,}))",
         "$1[REDACTED]", true},
        // 18. a stated password
        {R"((\b(?:passwords?|passwd|secret|api[_-]?key)\s+(?:is|was)\s+)(\S+))", "$1[REDACTED]", true},
    };
    QList<RedactionPattern> out;
    for (const Source& s : sources) {
        QRegularExpression::PatternOptions options = kUnicode;
        if (s.caseless) options |= kCaseless;
        // A pattern that does not compile stays in the list: applying it fails
        // closed instead of silently skipping a class of secrets.
        out.append(RedactionPattern{QRegularExpression(QString::fromUtf8(s.pattern), options),
                                    QString::fromUtf8(s.replacement)});
    }
    return out;
}

} // namespace

const QList<RedactionPattern>& redactionPatterns()
{
    static const QList<RedactionPattern> patterns = makePatterns();
    return patterns;
}

QString redactSecrets(const QString& text, const QList<RedactionPattern>& patterns)
{
    QString current = text;
    for (const RedactionPattern& p : patterns) {
        if (!p.expression.isValid()) return kRedacted;
        QRegularExpressionMatchIterator it = p.expression.globalMatch(current);
        if (!it.isValid()) return kRedacted;
        QString out;
        qsizetype last = 0;
        bool changed = false;
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!m.isValid()) return kRedacted;
            if (alreadyRedacted(p.replacement, m)) continue;
            out += QStringView(current).mid(last, m.capturedStart(0) - last);
            out += expand(p.replacement, m);
            last = m.capturedEnd(0);
            changed = true;
        }
        if (!it.isValid()) return kRedacted;
        if (changed) {
            out += QStringView(current).mid(last);
            current = std::move(out);
        }
    }
    return current;
}

QString redactSecrets(const QString& text)
{
    return redactSecrets(text, redactionPatterns());
}

std::optional<QString> formatTime(const std::optional<QString>& time, const QDateTime& now, const QLocale& locale,
                                  const QTimeZone& timeZone)
{
    const auto date = parseDate(time);
    if (!date) return std::nullopt;
    const QDateTime local = date->toTimeZone(timeZone);
    const QString clock = withPlainSpaces(locale.toString(local.time(), QLocale::ShortFormat));
    if (local.date() == now.toTimeZone(timeZone).date()) return clock;
    // The abbreviated month and the day, in the locale's order of month and day.
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = shortDate.indexOf(QLatin1Char('d')) < shortDate.indexOf(QLatin1Char('M'));
    const QString day = withPlainSpaces(locale.toString(local.date(), dayFirst ? QStringLiteral("d MMM")
                                                                                  : QStringLiteral("MMM d")));
    if (day.isEmpty()) return clock;
    return day + QStringLiteral(", ") + clock;
}

QString sender(const SessionConversationEvent& event)
{
    const QString reduced = stripPastedTags(SessionConversationDisplay::visibleUserContent(rawText(event)));
    const QRegularExpressionMatch m = bracketMarkerRegex().match(reduced);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty()) return formatHelperMarkerName(m.captured(1));
    const QString origin = event.origin.value_or(QString()).toLower();
    const QString source = event.source.toLower();
    if (origin != u"agent" && origin != u"system" && source != u"helper" && source != u"helper-notice" &&
        !event.helperNotice && !event.helperReport)
        return QStringLiteral("You");
    const std::optional<QString> names[] = {
        event.fromTitle,
        event.helperNotice && event.helperNotice->helper ? event.helperNotice->helper->title : std::nullopt,
        event.helperReport && event.helperReport->helper ? event.helperReport->helper->title : std::nullopt,
    };
    for (const auto& name : names)
        if (name && !name->trimmed().isEmpty()) return clamp(*name, 40);
    if (source == u"helper-notice" || origin == u"system" || event.helperNotice) return QStringLiteral("Helper notice");
    return QStringLiteral("Helper");
}

std::optional<QString> redactedPreview(const SessionConversationEvent& event)
{
    const QString raw = rawText(event);
    if (const auto notice = safePageNoticeText(raw)) return truncatePreview(redactSecrets(*notice));
    const QString source = event.helperReport ? event.helperReport->summary : raw;
    QString text = stripPastedTags(SessionConversationDisplay::visibleUserContent(source));
    text.remove(leadingBracketStripRegex());
    return truncatePreview(firstCleanLine(redactSecrets(text)));
}

std::optional<QString> line(const SessionConversationEvent& receiptEvent, const QList<SessionConversationEvent>& events,
                            const QDateTime& now, const QLocale& locale, const QTimeZone& timeZone)
{
    if (receiptEvent.type != u"input.receipt") return std::nullopt;
    if (!receiptEvent.receipt || receiptEvent.receipt->loweredStatus() != u"failed") return std::nullopt;
    return line(receiptEvent, SessionSendAgain::message(receiptEvent, events), now, locale, timeZone);
}

std::optional<QString> line(const SessionConversationEvent& receiptEvent,
                            const std::optional<SessionConversationEvent>& userMessage, const QDateTime& now,
                            const QLocale& locale, const QTimeZone& timeZone)
{
    if (receiptEvent.type != u"input.receipt") return std::nullopt;
    if (!receiptEvent.receipt || receiptEvent.receipt->loweredStatus() != u"failed") return std::nullopt;
    std::optional<QString> time;
    if (userMessage && userMessage->at) time = formatTime(userMessage->at, now, locale, timeZone);
    if (!time) time = formatTime(receiptEvent.at, now, locale, timeZone);
    if (!userMessage) return time;
    QStringList parts;
    if (time && !time->isEmpty()) parts << *time;
    const QString who = sender(*userMessage);
    if (!who.isEmpty()) parts << who;
    if (const auto preview = redactedPreview(*userMessage); preview && !preview->isEmpty())
        parts << QLatin1Char('"') + *preview + QLatin1Char('"');
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

} // namespace tolvane::NotDeliveredCardContext
