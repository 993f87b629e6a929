// Decoding and the computed texts of the alert audit records.
#include "TolvaneKit/models/alerts/AlertAuditPage.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace tolvane {

namespace {

// The reader behind every lenient text field here: a number or null under the key reads as absent
// instead of failing the record.
std::optional<QString> alertText(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<QString>>(key, std::nullopt);
}

std::optional<qint64> alertInteger(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<qint64>>(key, std::nullopt);
}

// A word outside the three grades gives none, the same as a missing key, so callers cannot tell
// the two apart.
std::optional<AlertVerdict> alertVerdict(const json::ObjectReader& r, QStringView key)
{
    const std::optional<QString> raw = alertText(r, key);
    return raw ? AlertVerdictNames::fromRaw(*raw) : std::nullopt;
}

// Only white space starts a new word, and letters inside a word are lowered: "my-cli TOOL" becomes
// "My-cli Tool".
QString alertCapitalisedWords(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else {
            c = start ? c.toUpper() : c.toLower();
            start = false;
        }
    }
    return out;
}

} // namespace

AlertAuditSession AlertAuditSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AlertAuditSession{alertText(r, u"machine"), alertText(r, u"cli"), alertText(r, u"id"), alertText(r, u"title")};
}

// The fixed names come first because plain capitalising would turn "opencode" into "Opencode". An
// empty key falls through and stays empty, which machineAndCLI relies on to leave the part out.
QString AlertAuditNames::cliName(const QString& cli)
{
    if (cli == QLatin1String("claude")) return QStringLiteral("Claude");
    if (cli == QLatin1String("codex")) return QStringLiteral("Codex");
    if (cli == QLatin1String("gemini")) return QStringLiteral("Gemini");
    if (cli == QLatin1String("opencode")) return QStringLiteral("OpenCode");
    return alertCapitalisedWords(cli);
}

QString AlertAuditSession::machineAndCLI(const QMap<QString, QString>& machines) const
{
    const QString key = machine.value_or(QString());
    // The key doubles as the default, so an unregistered machine "pi" shows as "pi". With "server"
    // mapped to "Home server" and the CLI "claude", the result is "Home server · Claude".
    const QString machinePart = machines.value(key, key);
    const QString cliPart = AlertAuditNames::cliName(cli.value_or(QString()));
    // When both parts are empty this returns the empty CLI part, so no lone separator appears.
    if (machinePart.isEmpty()) return cliPart;
    if (cliPart.isEmpty()) return machinePart;
    return machinePart + QStringLiteral(" \u00B7 ") + cliPart;
}

AlertAuditEvent AlertAuditEvent::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AlertAuditEvent{alertText(r, u"role"), alertText(r, u"kind"), alertText(r, u"text"), alertText(r, u"at")};
}

QString AlertAuditEvent::id() const
{
    // Whole characters: a surrogate pair counts once.
    const QString full = text.value_or(QString());
    // `end` counts UTF-16 units while `count` counts characters: 23 letters followed by an emoji
    // stop at end = 25, so the cut never splits a pair.
    qsizetype end = 0;
    for (int count = 0; end < full.size() && count < 24; ++count)
        end += (full.at(end).isHighSurrogate() && end + 1 < full.size() && full.at(end + 1).isLowSurrogate()) ? 2 : 1;
    return at.value_or(QString()) + QLatin1Char('|') + role.value_or(QString()) + QLatin1Char('|') + full.left(end);
}

// Events are taken all or none: a single element that is not an object leaves the list empty,
// unlike a page, which drops just the bad item. "truncated" is read either way.
AlertAuditContext AlertAuditContext::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AlertAuditContext context;
    const QJsonValue events = r.raw(u"events");
    if (events.isArray()) {
        const QJsonArray list = events.toArray();
        // Checked before decoding because AlertAuditEvent::fromJson throws on a non-object, which
        // would end the decoding of the whole context.
        bool allObjects = true;
        for (const QJsonValue& e : list) allObjects = allObjects && e.isObject();
        if (allObjects) {
            context.events.reserve(list.size());
            for (const QJsonValue& e : list) context.events.append(AlertAuditEvent::fromJson(e, QString()));
        }
    }
    context.truncated = r.tolerant<bool>(u"truncated", false);
    return context;
}

AlertAuditCheck AlertAuditCheck::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // A check without a readable state counts as pending, so its chip reads "Checking…".
    AlertAuditCheck check(alertText(r, u"state").value_or(QStringLiteral("pending")));
    check.verdict = alertVerdict(r, u"verdict");
    check.score = alertInteger(r, u"score");
    check.why = alertText(r, u"why");
    check.suggestion = alertText(r, u"suggestion");
    check.model = alertText(r, u"model");
    check.effort = alertText(r, u"effort");
    check.checkedAt = alertText(r, u"checkedAt");
    check.ms = alertInteger(r, u"ms");
    check.error = alertText(r, u"error");
    return check;
}

// The verdict matters only in state "done"; a finished check with a missing or unknown verdict
// reads "Could not check", like a failed one. Any state not named here, "pending" included, shows
// as still checking.
QString AlertAuditCheck::chipLabel() const
{
    if (state == QLatin1String("done")) return verdict ? AlertVerdictNames::label(*verdict) : QStringLiteral("Could not check");
    if (state == QLatin1String("failed")) return QStringLiteral("Could not check");
    if (state == QLatin1String("skipped")) return QStringLiteral("Not checked");
    return QStringLiteral("Checking\u2026");
}

AlertAuditFeedback AlertAuditFeedback::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AlertAuditFeedback{alertVerdict(r, u"verdict"), alertText(r, u"note"), alertText(r, u"at")};
}

QByteArray AlertAuditFeedbackRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    // The wire value is sent, not the label: fromRaw matches case, so "Wrong" would not read back
    // as a grade.
    w.set(QStringLiteral("verdict"), AlertVerdictNames::rawValue(verdict));
    w.setOptional(QStringLiteral("note"), note);
    return w.toOrderedBytes();
}

// Only a missing or non-text "id" fails an object. The nested records throw on a non-object
// themselves, so they are read tolerantly here to keep a malformed "session" or "check" from
// costing the whole alert.
AlertAuditItem AlertAuditItem::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AlertAuditItem item;
    item.id = r.required<QString>(u"id");
    item.sentAt = alertText(r, u"sentAt");
    item.session = r.tolerant<std::optional<AlertAuditSession>>(u"session", std::nullopt);
    item.kind = alertText(r, u"kind");
    item.surfaces = r.tolerant<QStringList>(u"surfaces", {});
    item.title = alertText(r, u"title").value_or(QString());
    item.subtitle = alertText(r, u"subtitle");
    item.body = alertText(r, u"body").value_or(QString());
    item.reasonSource = alertText(r, u"reasonSource");
    item.writerModel = alertText(r, u"writerModel");
    item.context = r.tolerant<std::optional<AlertAuditContext>>(u"context", std::nullopt);
    item.check = r.tolerant<AlertAuditCheck>(u"check", AlertAuditCheck());
    item.vesk = r.tolerant<std::optional<AlertAuditFeedback>>(u"vesk", std::nullopt);
    return item;
}

QString AlertAuditItem::writtenBy() const
{
    // An absent source also differs from "model", so it reads as "fallback", and writerModel is
    // then ignored.
    if (reasonSource != QStringLiteral("model")) return QStringLiteral("fallback");
    if (writerModel) return QStringLiteral("model (") + *writerModel + QLatin1Char(')');
    return QStringLiteral("model");
}

std::optional<QDateTime> AlertAuditItem::sentDate() const
{
    if (!sentAt) return std::nullopt;
    return AlertAuditDates::parse(*sentAt);
}

// The pattern checks the shape; QDate, QTime and QDateTime then check the values, so February 30
// or second 60 gives none. The result is in UTC whatever offset was written.
std::optional<QDateTime> AlertAuditDates::parse(const QString& text)
{
    // Groups 1 to 6 are date and time, 7 the fraction, 8 the "Z", and 9 to 11 the sign, hours and
    // minutes of an offset. The code below reads them by number, so a new group shifts them.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
    // Pads and cuts to three digits, without rounding: "5" gives 500 ms, "05" gives 50 and
    // "123456" gives 123.
    const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    int offset = 0;
    // No "Z" means the pattern matched an offset. "+01:00" gives 3600 seconds, so 14:13:10 becomes
    // 13:13:10 UTC; "-05:30" gives -19800.
    if (m.captured(8).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime at(date, time, QTimeZone(offset));
    // Catches offsets that pass the test above but lie outside the range QTimeZone accepts.
    if (!at.isValid()) return std::nullopt;
    return at.toUTC();
}

AlertAuditCounts AlertAuditCounts::fromJson(const QJsonValue& value, const QString&)
{
    AlertAuditCounts counts;
    // Tested before the reader is made, since the reader throws on a non-object. This lets the
    // page pass "counts" on without checking that it is there.
    if (!value.isObject()) return counts;
    const json::ObjectReader r(value);
    counts.correct = r.tolerant<qint64>(u"correct", 0);
    counts.vague = r.tolerant<qint64>(u"vague", 0);
    counts.wrong = r.tolerant<qint64>(u"wrong", 0);
    counts.pending = r.tolerant<qint64>(u"pending", 0);
    counts.failed = r.tolerant<qint64>(u"failed", 0);
    return counts;
}

QString AlertAuditCounts::line() const
{
    // The arguments fill the lowest marker first, so their order must follow the text. The fixture
    // gives "Correct 1 · Vague 1 · Wrong 1 · Checking 1".
    return QStringLiteral("Correct %1 \u00B7 Vague %2 \u00B7 Wrong %3 \u00B7 Checking %4").arg(correct).arg(vague).arg(wrong).arg(pending);
}

// The reader is made outside any try, so a non-object answer still throws to the caller.
// Everything after it falls back: a missing "ok" reads as false.
AlertAuditPage AlertAuditPage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AlertAuditPage page;
    page.ok = r.tolerant<bool>(u"ok", false);
    const QJsonValue items = r.raw(u"items");
    if (items.isArray()) {
        const QJsonArray list = items.toArray();
        page.items.reserve(list.size());
        for (const QJsonValue& element : list) {
            // The try sits inside the loop so that a failure costs one element; the items kept
            // stay in server order.
            try {
                page.items.append(AlertAuditItem::fromJson(element, QString()));
            } catch (const JsonError&) {
                // Stepped over: the rest of the page still counts.
            }
        }
    }
    page.nextCursor = alertText(r, u"nextCursor");
    // These are the server's totals, not a tally of `items`, so dropped elements do not lower
    // them.
    page.counts = AlertAuditCounts::fromJson(r.raw(u"counts"), QString());
    page.error = alertText(r, u"error");
    return page;
}

// Nothing is caught here: a JsonError from a malformed "item" reaches the caller, where a page
// would drop that item.
AlertAuditItemResponse AlertAuditItemResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AlertAuditItemResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.item = r.optional<AlertAuditItem>(u"item");
    answer.error = r.optional<QString>(u"error");
    return answer;
}

// The strict "ok" tells a refusal (false, perhaps with an error text) from an answer of another
// shape, which throws.
AlertAuditAck AlertAuditAck::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AlertAuditAck answer;
    answer.ok = r.required<bool>(u"ok");
    answer.error = r.optional<QString>(u"error");
    return answer;
}

} // namespace tolvane
