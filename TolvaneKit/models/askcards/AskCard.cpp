/*
 * Turns ask-card JSON into values and back, and applies the rules that depend on them. Reading
 * goes from the outside in: a list reads its cards, a card its fields, answers and relay, and a
 * field its options, each handing down a JSON path so that a failure can name the exact spot.
 * Writing mirrors this and leaves out optional members that are not set. Timestamps stay as the
 * received strings inside a card and are parsed only when expiry or a clock text is asked for.
 */
#include "TolvaneKit/models/askcards/AskCard.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace tolvane {

namespace {

// The order must match the declaration order of AskFieldType, because positions are cast to the
// enum and back. Adding or moving a kind means changing both together.
const QStringList& askFieldTypeNames()
{
    static const QStringList names{QStringLiteral("choice"), QStringLiteral("text"),    QStringLiteral("secret"),
                                   QStringLiteral("otp"),    QStringLiteral("confirm"), QStringLiteral("unknown")};
    return names;
}

// Tied to the order of AskCardState in the same way: index 0 is `waiting`, index 4 `dismissed`.
const QStringList& askCardStateNames()
{
    static const QStringList names{QStringLiteral("waiting"), QStringLiteral("answered"), QStringLiteral("declined"),
                                   QStringLiteral("expired"), QStringLiteral("dismissed")};
    return names;
}

} // namespace

// ---- kinds and states --------------------------------------------------------

AskFieldType AskFieldTypes::read(const QJsonValue& value, const QString& path)
{
    const QString name = json::decodeString(value, path);
    const qsizetype index = askFieldTypeNames().indexOf(name);
    return index < 0 ? AskFieldType::unknown : AskFieldType(index);
}

QString AskFieldTypes::raw(AskFieldType type)
{
    return askFieldTypeNames().at(int(type));
}

bool AskFieldTypes::isSecure(AskFieldType type)
{
    return type == AskFieldType::secret || type == AskFieldType::otp;
}

AskCardState AskCardStates::read(const QJsonValue& value, const QString& path)
{
    const QString name = json::decodeString(value, path);
    const qsizetype index = askCardStateNames().indexOf(name);
    // An unrecognised state falls back to a closed one, so a card in a state this code does not
    // know is not shown as still waiting for an answer.
    return index < 0 ? AskCardState::expired : AskCardState(index);
}

QString AskCardStates::raw(AskCardState state)
{
    return askCardStateNames().at(int(state));
}

// ---- option, field, answer, relay -------------------------------------------

AskCardOption AskCardOption::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AskCardOption{r.required<QString>(u"value"), r.required<QString>(u"label")};
}

QJsonObject AskCardOption::toJson() const
{
    return QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

bool AskCardField::sendsOnTap() const
{
    // The type test comes first, so a text field with the id "action" or with submitOnTap set does
    // not send on tap.
    return type == AskFieldType::choice && (submitOnTap || id == QLatin1String("action"));
}

AskCardField AskCardField::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AskCardField f;
    f.id = r.required<QString>(u"id");
    // A field without a type keeps the default `unknown`, whereas a type that is present but not a
    // string fails the read.
    if (r.has(u"type")) f.type = AskFieldTypes::read(r.raw(u"type"), r.pathOf(u"type"));
    f.label = r.value<QString>(u"label", QString());
    f.help = r.optional<QString>(u"help");
    f.placeholder = r.optional<QString>(u"placeholder");
    // An absent flag means the field must be filled in, the same default as the struct's.
    f.required = r.value<bool>(u"required", true);
    f.options = r.value<QList<AskCardOption>>(u"options", {});
    // Out-of-range lengths are pulled to the nearest bound instead of failing the card: 2 becomes
    // 4, 25 becomes 10, and an absent length is 6.
    f.length = std::clamp<qint64>(r.value<qint64>(u"length", 6), 4, 10);
    f.submitOnTap = r.value<bool>(u"submitOnTap", false);
    return f;
}

QJsonObject AskCardField::toJson() const
{
    QJsonArray list;
    for (const AskCardOption& option : options) list.append(option.toJson());
    QJsonObject o{{QStringLiteral("id"), id},           {QStringLiteral("type"), AskFieldTypes::raw(type)},
                  {QStringLiteral("label"), label},     {QStringLiteral("required"), required},
                  {QStringLiteral("options"), list},    {QStringLiteral("length"), length},
                  {QStringLiteral("submitOnTap"), submitOnTap}};
    if (help) o.insert(QStringLiteral("help"), *help);
    if (placeholder) o.insert(QStringLiteral("placeholder"), *placeholder);
    return o;
}

QString AskAnswerValue::display() const
{
    if (isText()) return std::get<QString>(value);
    return std::get<bool>(value) ? QStringLiteral("Confirmed") : QString();
}

AskAnswerValue AskAnswerValue::read(const QJsonValue& value, const QString& path)
{
    if (value.isBool()) return flag(value.toBool());
    if (value.isString()) return text(value.toString());
    // Nothing is returned after this call, so json::fail must not come back to the caller.
    json::fail(json::Path(path), QStringLiteral("expected a string or a boolean, got ") + json::kindName(value));
}

QJsonValue AskAnswerValue::toJsonValue() const
{
    if (isText()) return QJsonValue(std::get<QString>(value));
    return QJsonValue(std::get<bool>(value));
}

QString AskCardRelay::line() const
{
    return QStringLiteral("From helper: ") + GraphemeText::prefix(title, 160);
}

AskCardRelay AskCardRelay::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AskCardRelay{r.optional<QString>(u"machine"), r.optional<QString>(u"cli"), r.optional<QString>(u"id"),
                        r.required<QString>(u"title")};
}

QJsonObject AskCardRelay::toJson() const
{
    QJsonObject o{{QStringLiteral("title"), title}};
    if (machine) o.insert(QStringLiteral("machine"), *machine);
    if (cli) o.insert(QStringLiteral("cli"), *cli);
    if (id) o.insert(QStringLiteral("id"), *id);
    return o;
}

// ---- card -------------------------------------------------------------------

AskCardState AskCard::effectiveState(const QDateTime& at) const
{
    // Only a waiting card can expire by the clock; an answered or declined one keeps its state
    // however old it is.
    if (state != AskCardState::waiting) return state;
    const std::optional<QDateTime> expiry = AskCardTime::parse(expiresAt);
    // A missing or unreadable expiry leaves the card waiting, and so does one exactly equal to
    // `at`.
    if (expiry && *expiry < at) return AskCardState::expired;
    return AskCardState::waiting;
}

std::optional<AskCardField> AskCard::tapField() const
{
    if (fields.size() != 1) return std::nullopt;
    const AskCardField& only = fields.first();
    if (only.type == AskFieldType::choice || only.type == AskFieldType::confirm) return only;
    return std::nullopt;
}

AskCard AskCard::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AskCard c;
    c.cardId = r.required<QString>(u"cardId");
    c.title = r.required<QString>(u"title");
    c.message = r.optional<QString>(u"message");
    c.createdAt = r.optional<QString>(u"createdAt");
    c.expiresAt = r.optional<QString>(u"expiresAt");
    // The state is demanded explicitly because the struct defaults to `waiting`; without this
    // check a card lacking a state could pass as open.
    if (!r.has(u"state")) json::fail(json::Path(r.pathOf(u"state")), QStringLiteral("missing"));
    c.state = AskCardStates::read(r.raw(u"state"), r.pathOf(u"state"));
    c.answeredAt = r.optional<QString>(u"answeredAt");
    c.fields = r.required<QList<AskCardField>>(u"fields");
    if (r.has(u"answers")) {
        const QString at = r.pathOf(u"answers");
        const QJsonObject map = json::decodeObject(r.raw(u"answers"), at);
        AskAnswers answers;
        // Each answer is read under a path extended with its own key, so a bad value is reported
        // against the field it belongs to.
        for (auto it = map.begin(); it != map.end(); ++it)
            answers.insert(it.key(), AskAnswerValue::read(it.value(), json::keyPath(at, it.key())));
        // Set only when the member was there, which keeps "no answers" apart from an empty map;
        // toJson writes the latter as an empty object.
        c.answers = std::move(answers);
    }
    c.sentSecure = r.optional<QStringList>(u"sentSecure");
    c.relayedFrom = r.optional<AskCardRelay>(u"relayedFrom");
    c.ownAnswer = r.optional<QString>(u"ownAnswer");
    return c;
}

QJsonObject AskCard::toJson() const
{
    QJsonArray list;
    for (const AskCardField& field : fields) list.append(field.toJson());
    QJsonObject o{{QStringLiteral("cardId"), cardId},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("state"), AskCardStates::raw(state)},
                  {QStringLiteral("fields"), list}};
    if (message) o.insert(QStringLiteral("message"), *message);
    if (createdAt) o.insert(QStringLiteral("createdAt"), *createdAt);
    if (expiresAt) o.insert(QStringLiteral("expiresAt"), *expiresAt);
    if (answeredAt) o.insert(QStringLiteral("answeredAt"), *answeredAt);
    if (answers) {
        QJsonObject map;
        for (auto it = answers->begin(); it != answers->end(); ++it) map.insert(it.key(), it.value().toJsonValue());
        o.insert(QStringLiteral("answers"), map);
    }
    if (sentSecure) o.insert(QStringLiteral("sentSecure"), QJsonArray::fromStringList(*sentSecure));
    if (relayedFrom) o.insert(QStringLiteral("relayedFrom"), relayedFrom->toJson());
    if (ownAnswer) o.insert(QStringLiteral("ownAnswer"), *ownAnswer);
    return o;
}

AskCardList AskCardList::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AskCardList{r.required<QList<AskCard>>(u"cards")};
}

AskCardAnswer AskCardAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return AskCardAnswer{r.optional<AskCard>(u"card")};
}

// ---- time -------------------------------------------------------------------

std::optional<QDateTime> AskCardTime::parse(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    // Group 1 is the date and time, group 2 the fraction with its dot, group 3 the zone. The
    // anchors reject surrounding text, and a space in place of the T does not match.
    static const QRegularExpression shape(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch m = shape.match(*text);
    if (!m.hasMatch()) return std::nullopt;
    QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // The pattern checks only digit positions; impossible values such as month 13 are caught here.
    if (!at.isValid()) return std::nullopt;
    // Relabels the parsed date and time as UTC without converting them, so a numeric offset can be
    // applied below as plain seconds.
    at.setTimeZone(QTimeZone::utc());
    if (!m.captured(2).isEmpty()) {
        // Brings the fraction to exactly three digits, cutting rather than rounding: ".5" becomes
        // 500 ms and ".98765" becomes 987 ms.
        const QString digits = m.captured(2).mid(1).left(3).leftJustified(3, QLatin1Char('0'));
        at = at.addMSecs(digits.toInt());
    }
    const QString zone = m.captured(3);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        // Dropping the sign and the colon lets "+05:30" and "+0530" share one path: 5 hours and 30
        // minutes, or 19800 seconds.
        QString hhmm = zone.mid(1);
        hhmm.remove(QLatin1Char(':'));
        const int hours = hhmm.left(2).toInt();
        const int minutes = hhmm.mid(2, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        const int offset = (hours * 60 + minutes) * 60;
        // A zone ahead of UTC shows a later clock, so its offset is subtracted: 12:00:00+02:00 is
        // 10:00:00 UTC, and 12:00:00-02:00 is 14:00:00 UTC.
        at = at.addSecs(zone.startsWith(QLatin1Char('+')) ? -offset : offset);
    }
    return at;
}

QString AskCardTime::clock(const std::optional<QString>& text, const QDateTime& now)
{
    const QDateTime at = parse(text).value_or(now);
    return QLocale().toString(at.toLocalTime().time(), QLocale::ShortFormat);
}

QString AskCardTime::iso(const QDateTime& at)
{
    // The conversion to UTC must come before formatting, since the "Z" is appended as fixed text.
    // Milliseconds are dropped, so parsing the result can give a moment up to 999 ms earlier.
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QLatin1Char('Z');
}

} // namespace tolvane
