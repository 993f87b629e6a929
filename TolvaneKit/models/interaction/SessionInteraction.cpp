/*
 * Carries a session's question to the user and the answer back. A snapshot brings the open
 * interaction, whose methods work out the heading, the detail text, the captions and whether it is
 * still current; a request or a dismissal names that interaction by its id. Before relying on a
 * snapshot or a receipt, a caller can use `matches` to see that it belongs to the session or
 * request at hand. The decoders and `toJson` use the same keys, and unset optional values are left
 * out when written.
 */
#include "TolvaneKit/models/interaction/SessionInteraction.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/ConversationReadableLinks.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

bool interactionIsSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Trims spaces and tabs alone, unlike QString::trimmed, which also takes line ends and other white
// space. `firstLine` and `detailText` both rely on it to decide whether a line is blank.
QString interactionTrimSpacesTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && interactionIsSpaceOrTab(text.at(start))) ++start;
    while (end > start && interactionIsSpaceOrTab(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

// An option line may start with a pointer mark, then has one or two digits, a dot and white space.
// "❯ 1. Yes" and "12. Other" match; "1.5 seconds" and "100. item" do not. The pattern is compiled
// once and shared.
const QRegularExpression& interactionOptionLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[\u276F\u203A>]?\\s*\\d{1,2}\\.\\s"));
    return pattern;
}

// The three keys that name a session, shared by the snapshot, the request and the dismissal so
// that they are written alike.
QJsonObject interactionSessionJson(const QString& machine, const QString& cli, const QString& id)
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

/// An optional `machine`: absent or null gives none, any other non-text the empty id.
std::optional<QString> interactionOptionalMachine(const json::ObjectReader& reader)
{
    const QJsonValue v = reader.raw(u"machine");
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return SessionConversationTarget::decodeMachine(v);
}

/// A required `machine`: missing fails, null or non-text give the empty id.
QString interactionRequiredMachine(const json::ObjectReader& reader)
{
    // Presence is tested first because the decoding below answers with an empty id instead of
    // failing, which would hide a missing key.
    if (!reader.contains(u"machine")) json::fail(reader.pathOf(u"machine"), QStringLiteral("missing"));
    return SessionConversationTarget::decodeMachine(reader.raw(u"machine"));
}

} // namespace

// ---- SessionInteraction --------------------------------------------------------

SessionInteraction::Option SessionInteraction::Option::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return Option{r.required<QString>(u"id"), r.required<QString>(u"label"), r.optional<QString>(u"description")};
}

QJsonObject SessionInteraction::Option::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
    // An absent description leaves the key out instead of writing null, so decoding the result
    // gives an unset value again.
    if (description) o.insert(QStringLiteral("description"), *description);
    return o;
}

SessionInteraction::ContextRow SessionInteraction::ContextRow::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ContextRow{r.required<QString>(u"kind"), r.required<QString>(u"text")};
}

QJsonObject SessionInteraction::ContextRow::toJson() const
{
    return QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("text"), text}};
}

SessionInteraction::Progress SessionInteraction::Progress::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return Progress{r.required<qint64>(u"index"), r.required<qint64>(u"total")};
}

QJsonObject SessionInteraction::Progress::toJson() const
{
    return QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("total"), total}};
}

SessionInteraction SessionInteraction::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionInteraction p;
    p.id = r.required<QString>(u"id");
    p.kind = r.required<QString>(u"kind");
    p.title = r.required<QString>(u"title");
    p.prompt = r.required<QString>(u"prompt");
    p.options = r.required<QList<Option>>(u"options");
    p.canCancel = r.required<bool>(u"canCancel");
    p.actionable = r.required<bool>(u"actionable");
    // The time stays as text. A malformed one does not fail the decoding; it shows later, when
    // `isCurrent` cannot read it and answers false.
    p.expiresAt = r.required<QString>(u"expiresAt");
    p.allowText = r.optional<bool>(u"allowText");
    p.multiSelect = r.optional<bool>(u"multiSelect");
    p.source = r.optional<QString>(u"source");
    p.progress = r.optional<Progress>(u"progress");
    p.context = r.optional<QList<ContextRow>>(u"context");
    return p;
}

QJsonObject SessionInteraction::toJson() const
{
    QJsonArray optionArray;
    for (const Option& o : options) optionArray.append(o.toJson());
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("prompt"), prompt},
                  {QStringLiteral("options"), optionArray},
                  {QStringLiteral("canCancel"), canCancel},
                  {QStringLiteral("actionable"), actionable},
                  {QStringLiteral("expiresAt"), expiresAt}};
    if (allowText) o.insert(QStringLiteral("allowText"), *allowText);
    if (multiSelect) o.insert(QStringLiteral("multiSelect"), *multiSelect);
    if (source) o.insert(QStringLiteral("source"), *source);
    if (progress) o.insert(QStringLiteral("progress"), progress->toJson());
    // A set but empty list is written as [], which keeps it apart from a context that was never
    // sent.
    if (context) {
        QJsonArray rows;
        for (const ContextRow& row : *context) rows.append(row.toJson());
        o.insert(QStringLiteral("context"), rows);
    }
    return o;
}

// Gives the first line that holds more than spaces and tabs, trimmed. For "\n  \n Pick one \nA"
// that is "Pick one"; blank text gives none.
std::optional<QString> SessionInteraction::firstLine(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const QString trimmed = interactionTrimSpacesTabs(piece);
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

bool SessionInteraction::isOptionLine(const QString& line)
{
    return interactionOptionLinePattern().match(line).hasMatch();
}

// Falls back to the first filled line of the prompt when the title is blank. `detailText` drops
// that same line, so the two must keep choosing it alike or the text would show twice or be lost.
QString SessionInteraction::heading() const
{
    const QString trimmed = title.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    return firstLine(prompt).value_or(QString());
}

QString SessionInteraction::linkedHtml(const QString& text)
{
    const ReadableText linked = ConversationReadableLinks::annotate(ReadableText(text), false, std::nullopt);
    // HTML would otherwise fold line breaks and runs of spaces into one space; "pre-wrap" keeps
    // the layout of the prompt.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const ReadableText::Run& run : linked.runs()) {
        // Run offsets count in the annotated text, so the piece is cut from there, and it must be
        // cut before escaping, since escaping makes "<" four characters long and would shift the
        // offsets.
        const QString part = linked.text().mid(run.start, run.length).toHtmlEscaped();
        const std::optional<QUrl>& link = run.attributes.link;
        const QString scheme = link ? link->scheme().toLower() : QString();
        // Other schemes, and runs without a link, stay plain text. Both values go into a single
        // `arg` call on purpose: with chained calls, a "%2F" inside the address would be taken for
        // the place marker %2 and overwritten.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            html += QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(QString::fromUtf8(link->toEncoded()).toHtmlEscaped(), part);
        else
            html += part;
    }
    html += QStringLiteral("</span>");
    return html;
}

// Gives the prompt without what is shown elsewhere. With a blank title, "Pick one\n1. Yes\n2.
// No\nYou can change this later" loses its first line to the heading and two lines to the options,
// leaving "You can change this later".
QString SessionInteraction::detailText() const
{
    // Empty pieces are kept here, unlike in `firstLine`, so blank lines between paragraphs
    // survive.
    QStringList lines = prompt.split(QLatin1Char('\n'));
    if (title.trimmed().isEmpty()) {
        // This must run before the option lines are filtered out. `firstLine` does not skip option
        // lines, so if the prompt starts with "1. Yes", that line is the heading; filtering first
        // would make this loop remove the line after the options instead.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!interactionTrimSpacesTabs(lines.at(i)).isEmpty()) {
                lines.removeAt(i);
                // Only one line is the heading, so the search stops once it is removed.
                break;
            }
    }
    // A notice keeps its numbered lines as part of its text.
    if (kind != QLatin1String("notice")) {
        QStringList kept;
        kept.reserve(lines.size());
        for (const QString& line : lines)
            if (!isOptionLine(line)) kept.append(line);
        lines = std::move(kept);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// An absent source and one missing from the table both give no caption, so a new kind of source
// shows none until it is added here.
std::optional<QString> SessionInteraction::sourceCaption() const
{
    if (!source) return std::nullopt;
    static const QList<std::pair<QString, QString>> captions{
        {QStringLiteral("claude-question"), QStringLiteral("Question from Claude Code")},
        {QStringLiteral("codex-question"), QStringLiteral("Question from Codex")},
        {QStringLiteral("claude-permission"), QStringLiteral("Approval request")},
        {QStringLiteral("codex-approval"), QStringLiteral("Approval request")},
        {QStringLiteral("claude-login"), QStringLiteral("Sign-in step")},
        {QStringLiteral("claude-auth-code"), QStringLiteral("Sign-in step")},
    };
    for (const auto& [key, caption] : captions)
        if (*source == key) return caption;
    return std::nullopt;
}

std::optional<QString> SessionInteraction::progressCaption() const
{
    // A total below 1 hides the caption. The index is shown as sent, with nothing added: index 2
    // of total 3 reads "Question 2 of 3".
    if (!progress || progress->total < 1) return std::nullopt;
    return QStringLiteral("Question %1 of %2").arg(progress->index).arg(progress->total);
}

// An interaction without an id, or with an expiry that is empty or unreadable, counts as expired,
// so doubt always ends in false.
bool SessionInteraction::isCurrent(const QDateTime& at) const
{
    if (id.isEmpty() || expiresAt.isEmpty()) return false;
    const std::optional<double> expiry = SessionConversationChronology::seconds(expiresAt);
    if (!expiry) return false;
    // Milliseconds become seconds with their fraction kept. The comparison is strict: with an
    // expiry at second 100, a time of 99999 ms is still current and 100000 ms is not.
    return *expiry > double(at.toMSecsSinceEpoch()) / 1000.0;
}

// ---- Snapshot --------------------------------------------------------------------

bool SessionInteractionSnapshot::matches(const SessionConversationTarget& target) const
{
    // A snapshot that is not `ok` matches no session, even when all three names agree.
    return ok && machine == target.machine && cli == target.cli && id == target.id;
}

SessionInteractionSnapshot SessionInteractionSnapshot::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionInteractionSnapshot s;
    s.ok = r.required<bool>(u"ok");
    s.machine = interactionRequiredMachine(r);
    s.cli = r.required<QString>(u"cli");
    s.id = r.required<QString>(u"id");
    s.observedAt = r.required<QString>(u"observedAt");
    // The interaction may be absent and the snapshot still decodes, but one that is present must
    // decode in full.
    s.interaction = r.optional<SessionInteraction>(u"interaction");
    return s;
}

QJsonObject SessionInteractionSnapshot::toJson() const
{
    QJsonObject o = interactionSessionJson(machine, cli, id);
    o.insert(QStringLiteral("ok"), ok);
    o.insert(QStringLiteral("observedAt"), observedAt);
    if (interaction) o.insert(QStringLiteral("interaction"), interaction->toJson());
    return o;
}

// ---- Request ----------------------------------------------------------------------

QJsonObject SessionInteractionRequest::toJson() const
{
    QJsonObject o = interactionSessionJson(machine, cli, id);
    o.insert(QStringLiteral("interactionId"), interactionId);
    o.insert(QStringLiteral("action"), action);
    // The three forms of an answer are independent here: each one that is set is written, and
    // nothing checks that they suit the action. A set but empty `optionIds` goes out as [].
    if (optionId) o.insert(QStringLiteral("optionId"), *optionId);
    if (optionIds) o.insert(QStringLiteral("optionIds"), QJsonArray::fromStringList(*optionIds));
    if (text) o.insert(QStringLiteral("text"), *text);
    o.insert(QStringLiteral("requestId"), requestId);
    return o;
}

QByteArray SessionInteractionRequest::toJsonBytes() const
{
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not affect the
    // bytes; equal requests give equal bytes.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

SessionInteractionRequest SessionInteractionRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionInteractionRequest q;
    q.machine = interactionRequiredMachine(r);
    q.cli = r.required<QString>(u"cli");
    q.id = r.required<QString>(u"id");
    q.interactionId = r.required<QString>(u"interactionId");
    q.action = r.required<QString>(u"action");
    q.optionId = r.optional<QString>(u"optionId");
    q.optionIds = r.optional<QStringList>(u"optionIds");
    q.text = r.optional<QString>(u"text");
    q.requestId = r.required<QString>(u"requestId");
    return q;
}

// ---- Receipt ----------------------------------------------------------------------

bool SessionInteractionReceipt::matches(const SessionInteractionRequest& request) const
{
    // Proves that the receipt confirms this very request. The optional values are tested before
    // they are compared, so a missing one counts as a mismatch, and any status but "submitted"
    // fails even when `ok` is true.
    if (!ok) return false;
    if (!status || *status != QLatin1String("submitted")) return false;
    if (!machine || *machine != request.machine) return false;
    if (!cli || *cli != request.cli) return false;
    if (!id || *id != request.id) return false;
    if (!interactionId || *interactionId != request.interactionId) return false;
    // Two tries at the same interaction share the four values above and are told apart by this id
    // alone, provided each try has its own.
    return requestId && *requestId == request.requestId;
}

SessionInteractionReceipt SessionInteractionReceipt::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionInteractionReceipt c;
    // `ok` is the sole required key, so a refusal that names no session or request still decodes
    // and then fails `matches`.
    c.ok = r.required<bool>(u"ok");
    c.machine = interactionOptionalMachine(r);
    c.cli = r.optional<QString>(u"cli");
    c.id = r.optional<QString>(u"id");
    c.interactionId = r.optional<QString>(u"interactionId");
    c.requestId = r.optional<QString>(u"requestId");
    c.status = r.optional<QString>(u"status");
    return c;
}

QJsonObject SessionInteractionReceipt::toJson() const
{
    QJsonObject o{{QStringLiteral("ok"), ok}};
    // Writes a value when it is set, even if it is empty, so an empty machine id survives a round
    // trip while an unset one leaves no key.
    const auto put = [&o](const char* key, const std::optional<QString>& v) {
        if (v) o.insert(QLatin1String(key), *v);
    };
    put("machine", machine);
    put("cli", cli);
    put("id", id);
    put("interactionId", interactionId);
    put("requestId", requestId);
    put("status", status);
    return o;
}

// ---- Dismissal ----------------------------------------------------------------------

QJsonObject SessionInteractionDismissRequest::toJson() const
{
    // Sends no request id, unlike an answer, so its receipt has nothing to be matched against.
    QJsonObject o = interactionSessionJson(machine, cli, id);
    o.insert(QStringLiteral("interactionId"), interactionId);
    return o;
}

QByteArray SessionInteractionDismissRequest::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

SessionInteractionDismissRequest SessionInteractionDismissRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The values are taken by position, and all four are text, so a change in their order would
    // compile and send the wrong names.
    return SessionInteractionDismissRequest{interactionRequiredMachine(r), r.required<QString>(u"cli"),
                                            r.required<QString>(u"id"), r.required<QString>(u"interactionId")};
}

SessionInteractionDismissReceipt SessionInteractionDismissReceipt::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The error text is optional whatever `ok` says; a caller must allow for a failure without
    // one.
    return SessionInteractionDismissReceipt{r.required<bool>(u"ok"), r.optional<QString>(u"error")};
}

} // namespace tolvane
