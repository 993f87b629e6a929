/*
 * Turns a conversation event into the role, title and text of its row, and merges lists of events.
 * `presentation` is the centre: it settles the role first, because both the title and the cleaning
 * of the text depend on it, then picks the raw text, and last splits the result to see whether it
 * is one code block. Recorded terminal output is tested ahead of the event's type throughout, so
 * its source outweighs whatever else the event carries. The functions share no state but constants
 * and compiled patterns.
 */
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/chat/SessionEventCardsLog.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace tolvane::SessionConversationDisplay {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// The type is searched for substrings, so any type containing "approval", "audit" or "handoff"
// counts. `presentation` asks this after it has ruled out recorded output and user messages.
bool isSystemEvent(const SessionConversationEvent& e)
{
    return e.type == u"input.receipt" || e.type == u"error" || e.type.contains(u"approval") ||
           e.type.contains(u"audit") || e.type.contains(u"handoff") || e.source == u"helper" ||
           e.source == u"helper-notice";
}

// Any source not named here, helper sources included, counts as session protocol.
SessionConversationEventProvenance provenanceFor(const SessionConversationEvent& e)
{
    if (e.source == u"native") return SessionConversationEventProvenance::nativeProvider;
    if (e.source == u"pane" || e.source == u"terminal") return SessionConversationEventProvenance::observedTerminal;
    if (e.source == u"transcript") return SessionConversationEventProvenance::savedTranscript;
    return SessionConversationEventProvenance::sessionProtocol;
}

// The first match wins: a terminal write and the stage "outcome_unknown" are tested before the
// status, so a receipt with status "failed" and that stage still reads as waiting for
// confirmation. Without a receipt the result is empty and `presentation` falls back to the event's
// content.
std::optional<QString> receiptSummary(const SessionConversationEvent& e)
{
    if (!e.receipt) return std::nullopt;
    const SessionConversationReceipt& r = *e.receipt;
    if (r.isTerminalWritten()) return QStringLiteral("Input written to this session’s terminal.");
    if (r.stage == QStringLiteral("outcome_unknown"))
        return QStringLiteral("Waiting for confirmation. Check the conversation before sending again.");
    const QString s = r.loweredStatus();
    if (s == u"delivered") return QStringLiteral("Provider confirmed receipt.");
    if (s == u"accepted") return QStringLiteral("Queued for this session.");
    if (s == u"acceptance_unconfirmed") return QStringLiteral("Provider confirmation is pending.");
    if (s == u"failed") {
        if (r.error) return r.error;
        if (r.stage) return r.stage;
        return QStringLiteral("The message was not delivered.");
    }
    if (s == u"held") return r.message ? *r.message : QStringLiteral("Waiting for the CLI’s question to be answered.");
    if (r.error) return r.error;
    if (r.stage) return r.stage;
    return QStringLiteral("Delivery state: ") + r.status;
}

QString helperTitle(const std::optional<SessionHelperReport::Helper>& helper)
{
    if (helper && helper->title) return *helper->title;
    return QStringLiteral("helper");
}

// The order of the tests is the rule, as an event can meet several. A type that holds both
// "handoff" and "audit" becomes "Handoff audit", and the role decides the title only when nothing
// more specific matched.
QString statusTitle(const SessionConversationEvent& e, SessionConversationEventRole role)
{
    if (isRecordedTerminalOutput(e)) return SessionConversationEventProvenances::label(provenanceFor(e));
    if (e.helperReport)
        return QStringLiteral("🔧 helper update · ") + helperTitle(e.helperReport->helper) + kSeparator +
               e.helperReport->status;
    if (e.helperNotice) {
        const SessionHelperNotice& n = *e.helperNotice;
        if (n.system.value_or(false)) {
            // Empty parts are left out before joining, so a notice without a title or status shows
            // no dangling separator.
            QStringList parts{QStringLiteral("Tolvane notice")};
            const QString title = GraphemeText::prefix(n.helper && n.helper->title ? *n.helper->title : QString(), 80);
            if (!title.isEmpty()) parts << title;
            if (!n.status.isEmpty()) parts << n.status;
            return parts.join(kSeparator);
        }
        return QStringLiteral("🔧 helper update · ") + helperTitle(n.helper) + kSeparator + n.status;
    }
    if (e.source == u"helper-notice") return QStringLiteral("🔧 helper update · notice");
    if (e.source == u"protocol" && SessionHelperTraffic::isHelperTraffic(e))
        return QStringLiteral("🔧 helper update · system · UPDATE");
    if (e.type == u"input.receipt") {
        if (!e.receipt) return QStringLiteral("Delivery update");
        const SessionConversationReceipt& r = *e.receipt;
        if (r.isTerminalWritten()) return QStringLiteral("Sent to terminal");
        if (r.stage == QStringLiteral("outcome_unknown")) return QStringLiteral("Confirmation pending");
        const QString s = r.loweredStatus();
        if (s == u"delivered") return QStringLiteral("Delivered");
        if (s == u"accepted") return QStringLiteral("Accepted");
        if (s == u"acceptance_unconfirmed") return QStringLiteral("Sent to terminal");
        if (s == u"failed") return QStringLiteral("Not delivered");
        if (s == u"held") return QStringLiteral("Waiting for the CLI");
        return QStringLiteral("Delivery update");
    }
    if (e.type == u"error") return e.code == QStringLiteral("turn_failed") ? QStringLiteral("Failed turn")
                                                                            : QStringLiteral("Session error");
    if (e.type.contains(u"approval")) return QStringLiteral("Approval update");
    if (e.type.contains(u"handoff")) return QStringLiteral("Handoff audit");
    if (e.type.contains(u"audit")) return QStringLiteral("Session audit");
    switch (role) {
    case SessionConversationEventRole::user: return QStringLiteral("You");
    case SessionConversationEventRole::assistant: return QStringLiteral("Assistant");
    case SessionConversationEventRole::system: return QStringLiteral("Session status");
    }
    return QString();
}

// Matches ESC "]" up to a BEL or ESC "\". An unterminated sequence does not match;
// `sanitizeActivityFull` then drops its ESC alone and the rest stays as text.
const QRegularExpression& oscPattern()
{
    static const QRegularExpression re(QStringLiteral("\\x{1B}\\][^\\x{07}\\x{1B}]*(?:\\x{07}|\\x{1B}\\\\)"));
    return re;
}

// Matches ESC "[", parameter bytes, intermediate bytes and one final byte: in ESC "[1;31m" the
// parameters are "1;31" and the final byte is "m".
const QRegularExpression& csiPattern()
{
    static const QRegularExpression re(QStringLiteral("\\x{1B}\\[[\\x{30}-\\x{3F}]*[\\x{20}-\\x{2F}]*[\\x{40}-\\x{7E}]"));
    return re;
}

bool isNewlineChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Card tails and paths found in text both go through here, so they compare equal despite
// separators and sentence punctuation: "s1\a.png." becomes "s1/a.png". A leading dot is lost too,
// which does no harm as long as both sides are treated alike.
QString normalizedTail(QString tail)
{
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString trimSet = QStringLiteral(".,;:!?");
    qsizetype start = 0, end = tail.size();
    while (start < end && trimSet.contains(tail[start])) ++start;
    while (end > start && trimSet.contains(tail[end - 1])) --end;
    return tail.mid(start, end - start);
}

const QString kQuotes = QStringLiteral("\"'`");

bool isClosingBracket(QChar c)
{
    return c == u')' || c == u']' || c == u'}';
}

// Anything other than ")" or "]" yields "{", so test with `isClosingBracket` first.
QChar openingFor(QChar c)
{
    return c == u')' ? QLatin1Char('(') : c == u']' ? QLatin1Char('[') : QLatin1Char('{');
}

} // namespace

bool isRecordedTerminalOutput(const SessionConversationEvent& e)
{
    return e.source == u"pane" || e.source == u"terminal" || e.source == u"transcript";
}

bool isTerminalFallback(const SessionConversationEvent& e)
{
    return isRecordedTerminalOutput(e) || e.type == u"tool.activity";
}

bool isThinking(const SessionConversationEvent& e)
{
    return e.type == u"assistant.thinking";
}

bool isActivity(const SessionConversationEvent& e)
{
    return isTerminalFallback(e) || isThinking(e);
}

SessionConversationEventPresentation presentation(const SessionConversationEvent& e)
{
    SessionConversationEventPresentation p;
    if (isRecordedTerminalOutput(e)) p.role = SessionConversationEventRole::system;
    else if (e.type == u"user.message") p.role = SessionConversationEventRole::user;
    else p.role = isSystemEvent(e) ? SessionConversationEventRole::system : SessionConversationEventRole::assistant;

    // Unset and empty differ here: an event with no text at all shows "Session event: " and its
    // type, while an empty string is shown as empty. Recorded output without content becomes an
    // empty string, so it never gets that placeholder.
    std::optional<QString> raw;
    if (isRecordedTerminalOutput(e)) {
        raw = sanitizeActivityFull(e.content.value_or(QString()));
    } else if (e.helperReport) {
        QStringList parts;
        if (!e.helperReport->summary.isEmpty()) parts << e.helperReport->summary;
        if (e.helperReport->details && !e.helperReport->details->isEmpty()) parts << *e.helperReport->details;
        raw = parts.join(QStringLiteral("\n\n"));
    } else if (auto notice = AgentMessageFold::pageNoticeText(e)) {
        raw = notice;
    } else if (e.type == u"input.receipt") {
        raw = receiptSummary(e);
        if (!raw) raw = e.content;
    } else if (e.type == u"user.message") {
        raw = e.displayContent ? e.displayContent : e.content;
    } else {
        raw = e.content;
    }

    // The request wrapper is taken off before the attachment paths, so paths outside the wrapper
    // are already gone. A user message without content becomes empty text, not the placeholder.
    if (p.role == SessionConversationEventRole::user)
        p.content = removeCliAttachmentPaths(visibleUserContent(raw.value_or(QString())), e.cards());
    else p.content = raw ? *raw : QStringLiteral("Session event: ") + e.type;

    p.provenance = provenanceFor(e);
    p.title = statusTitle(e, p.role);
    const auto segments = contentSegments(p.content);
    // Text around the fence, even one empty line after it, makes a second segment and clears the
    // flag.
    p.isCodeBlock = segments.size() == 1 && segments.first().kind == SessionConversationContentSegment::Kind::code;
    return p;
}

// Mirrors `isRecordedTerminalOutput` by way of `provenanceFor`; a new recorded source has to be
// added to both.
bool isObservedFallback(const SessionConversationEventPresentation& p)
{
    return p.provenance == SessionConversationEventProvenance::observedTerminal ||
           p.provenance == SessionConversationEventProvenance::savedTranscript;
}

bool isVisibleInConversation(const SessionConversationEvent& e, bool showHelperTraffic)
{
    if (isRecordedTerminalOutput(e)) return false;
    if (!showHelperTraffic && SessionHelperTraffic::isHelperTraffic(e)) return false;
    // The checks below concern receipts alone. An "input.receipt" event without a receipt stays
    // visible, since there is no status to judge it by.
    if (e.type != u"input.receipt" || !e.receipt) return true;
    if (e.receipt->loweredStatus() == u"not_sent") return false;
    return !SessionReceiptPresentation::isRoutineConfirmation(*e.receipt);
}

QString sanitizeActivityFull(const QString& text)
{
    QString out = text;
    // Whole sequences must go before the control characters are filtered. If ESC were dropped
    // first, the patterns could no longer match and "[31m" would stay as visible text.
    if (out.contains(QChar(0x1B))) {
        out.remove(oscPattern());
        out.remove(csiPattern());
    }
    QString kept;
    kept.reserve(out.size());
    for (QChar c : out) {
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are kept, since they shape the output.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        kept.append(c);
    }
    return kept.trimmed();
}

QString visibleUserContent(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QString open = QStringLiteral("<USER_REQUEST>");
    static const QString close = QStringLiteral("</USER_REQUEST>");
    // Tags match in any letter case, and the first closing tag after the opening one ends the
    // request. If either is missing, the whole trimmed text is returned.
    const qsizetype start = trimmed.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0) return trimmed;
    const qsizetype from = start + open.size();
    const qsizetype end = trimmed.indexOf(close, from, Qt::CaseInsensitive);
    if (end < 0) return trimmed;
    return trimmed.mid(from, end - from).trimmed();
}

// A path is removed when its part after ".cli-attachments/" equals a tail of one of the given
// cards; other paths stay as written. With card tail "s1/a.png", "See
// /w/.cli-attachments/s1/a.png, please" becomes "See, please".
QString removeCliAttachmentPaths(const QString& text, const QList<SessionMessageAttachment>& cards)
{
    static const QString marker = QStringLiteral(".cli-attachments");
    if (!text.contains(marker)) return text;
    QSet<QString> known;
    for (const SessionMessageAttachment& card : cards)
        if (card.tails)
            for (const QString& tail : *card.tails) known.insert(normalizedTail(tail));
    if (known.isEmpty()) return text;

    // The first alternative takes a path between two equal quotes and may hold spaces; the second
    // takes a bare path, which ends at white space, a quote or a bracket. Group 1 is set in the
    // quoted case alone, and the loop below relies on that to tell them apart.
    static const QRegularExpression pattern(
        QStringLiteral("([\"'`])([^\"'`\\n]*?\\.cli-attachments[/\\\\][^\"'`\\n]+)\\1"
                       "|[^\\s\"'`<>()\\[\\]]*?\\.cli-attachments[/\\\\][^\\s\"'`<>()\\[\\]]+"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid()) {
        Log::info(QString::fromLatin1(SessionEventCardsLog::kCategory),
                  QStringLiteral("Could not compile the user attachment path pattern; kept the text"));
        return text;
    }

    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QList<QRegularExpressionMatch> matches;
        auto it = pattern.globalMatch(line);
        while (it.hasNext()) matches.append(it.next());
        QString copy = line;
        // Offsets were measured in the unedited line, so matches are handled from last to first.
        // Each edit then leaves the positions of the earlier matches valid.
        for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
            const bool quoted = m->capturedStart(1) >= 0;
            const QString path = quoted ? m->captured(2) : m->captured(0);
            qsizetype at = path.indexOf(marker + QLatin1Char('/'));
            if (at < 0) at = path.indexOf(marker + QLatin1Char('\\'));
            if (at < 0) continue;
            const QString tail = normalizedTail(path.mid(at + marker.size() + 1));
            if (!known.contains(tail)) continue;

            QString before = copy.left(m->capturedStart(0));
            QString after = copy.mid(m->capturedEnd(0));
            QString trailing;
            // A bare match swallows the punctuation that follows the path, such as the "," in
            // "a.png,". It is cut off here so that it can be put back after the preceding word.
            if (!quoted) {
                static const QString punct = QStringLiteral(".,;:!?");
                const QString matched = m->captured(0);
                qsizetype k = matched.size();
                while (k > 0 && punct.contains(matched[k - 1])) --k;
                trailing = matched.mid(k);
            }
            // Brackets that enclosed just the path go with it, so "(path)" leaves no "()" behind.
            if (!after.isEmpty() && isClosingBracket(after[0]) && before.endsWith(openingFor(after[0]))) {
                before.chop(1);
                after.remove(0, 1);
            }
            while (!before.isEmpty() && (before.back() == u' ' || before.back() == u'\t')) before.chop(1);
            qsizetype lead = 0;
            while (lead < after.size() && (after[lead] == u' ' || after[lead] == u'\t')) ++lead;
            after.remove(0, lead);
            // With nothing before the path, its trailing punctuation is dropped as well, since it
            // would otherwise open the line.
            if (!before.isEmpty()) {
                copy = before + trailing;
                if (!after.isEmpty()) copy += (isClosingBracket(after[0]) ? QString() : QStringLiteral(" ")) + after;
            } else {
                copy = after;
            }
        }
        // Tests the unedited line, so a line emptied by the removal disappears while the author's
        // own blank lines stay.
        if (line.contains(marker)) {
            QString check = copy.trimmed();
            static const QString punct = QStringLiteral(".,;:!?");
            qsizetype s = 0, e = check.size();
            while (s < e && punct.contains(check[s])) ++s;
            while (e > s && punct.contains(check[e - 1])) --e;
            if (check.mid(s, e - s).trimmed().isEmpty()) continue;
        }
        out.append(copy);
    }
    const QString result = out.join(QLatin1Char('\n'));
    return result.trimmed().isEmpty() ? QString() : result;
}

// Splits text line by line into alternating stretches of plain text and fenced code. The fence
// lines, with any language name on them, are not part of a code segment. Empty text gives one
// empty text segment.
QList<SessionConversationContentSegment> contentSegments(const QString& text)
{
    using Kind = SessionConversationContentSegment::Kind;
    QList<SessionConversationContentSegment> segments;
    QStringList pending;
    std::optional<QStringList> code;
    QString openingLine;
    static const QString fence = QStringLiteral("```");

    auto flushPending = [&] {
        if (!pending.isEmpty()) segments.append({Kind::text, pending.join(QLatin1Char('\n'))});
        pending.clear();
    };

    qsizetype start = 0;
    const qsizetype n = text.size();
    // Runs one step past the end so that the last line is handled without a closing line break.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !isNewlineChar(text[i])) continue;
        const QString line = text.mid(start, i - start);
        start = i + 1;
        // Trim white space but not line breaks (a line holds none).
        const QString trimmed = line.trimmed();
        if (code) {
            if (trimmed.startsWith(fence)) {
                segments.append({Kind::code, code->join(QLatin1Char('\n'))});
                code.reset();
            } else {
                code->append(line);
            }
        } else if (trimmed.startsWith(fence) && trimmed.endsWith(fence) && GraphemeText::count(trimmed) > 6) {
            flushPending();
            // A block opened and closed on one line: "```ls```" has 8 characters, and mid(3, 2)
            // gives "ls". Six backticks alone fail the length test and open a block instead.
            segments.append({Kind::code, trimmed.mid(3, trimmed.size() - 6)});
        } else if (trimmed.startsWith(fence)) {
            flushPending();
            code = QStringList();
            // Kept in case the fence never closes.
            openingLine = line;
        } else {
            pending.append(line);
        }
    }
    // An unclosed fence is no code: its opening line and the lines after it return as plain text,
    // so nothing is lost. The text before it was already flushed and remains a segment of its own.
    if (code) {
        pending.append(openingLine);
        pending.append(*code);
    }
    flushPending();
    return segments;
}

QList<SessionConversationEvent> merged(const QList<SessionConversationEvent>& existing,
                                       const QList<SessionConversationEvent>& incoming)
{
    // Shortcut for a single new event, which needs no index. If its id is already present, the
    // general path below replaces the old copy.
    if (incoming.size() == 1 && !incoming.first().eventID.isEmpty()) {
        const QString& id = incoming.first().eventID;
        const bool known = std::any_of(existing.cbegin(), existing.cend(),
                                       [&](const SessionConversationEvent& e) { return e.eventID == id; });
        if (!known) {
            QList<SessionConversationEvent> out = existing;
            out.append(incoming.first());
            return SessionConversationChronology::ordered(out);
        }
    }
    QList<SessionConversationEvent> out = existing;
    QHash<QString, qsizetype> index;
    index.reserve(out.size() + incoming.size());
    // The first holder of an id is the one indexed; later duplicates already in `existing` stay
    // untouched.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (!out[i].eventID.isEmpty() && !index.contains(out[i].eventID)) index.insert(out[i].eventID, i);
    for (const SessionConversationEvent& e : incoming) {
        // Without an id there is nothing to match on, so such events are appended each time they
        // come in.
        if (e.eventID.isEmpty()) {
            out.append(e);
            continue;
        }
        const auto it = index.constFind(e.eventID);
        if (it != index.cend()) {
            if (!(out[*it] == e)) out[*it] = e;
        } else {
            // The size before appending is the new event's position. Indexing it lets a later
            // incoming event with the same id replace it, so the last one wins.
            index.insert(e.eventID, out.size());
            out.append(e);
        }
    }
    return SessionConversationChronology::ordered(out);
}

// Counts graphemes, not UTF-16 units, so no visible character is split. "0123456789abc" has 13 and
// becomes "012345…9abc"; 12 stay whole.
QString shortID(const QString& id)
{
    if (GraphemeText::count(id) < 13) return id;
    return GraphemeText::prefix(id, 6) + QStringLiteral("…") + GraphemeText::suffix(id, 4);
}

} // namespace tolvane::SessionConversationDisplay
