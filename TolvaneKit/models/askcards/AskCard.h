#pragma once
// The ask cards of a session: structured questions an agent asks the owner
// through the home server (a title, an optional message, fields to fill in),
// the answers they carry, the helper session a card was relayed from, and the
// envelopes of the "/api/home/ask-cards" routes. Plain values and the rules
// every ask-card piece shares: timestamps, expiry, secure kinds, one-tap
// fields, answer and relay texts. Reading is strict: one bad field, option,
// answer or relay fails the card, and one bad card fails the list.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace tolvane {

enum class AskFieldType { choice, text, secret, otp, confirm, unknown };

namespace AskFieldTypes {
/// A string of the six raw names gives its kind, any other string `unknown`;
/// a value that is not a string fails.
AskFieldType read(const QJsonValue& value, const QString& path);
QString raw(AskFieldType type);
/// `secret` and `otp`.
bool isSecure(AskFieldType type);
} // namespace AskFieldTypes

enum class AskCardState { waiting, answered, declined, expired, dismissed };

namespace AskCardStates {
/// One of the five raw names, else `expired`; a value that is not a string fails.
AskCardState read(const QJsonValue& value, const QString& path);
QString raw(AskCardState state);
} // namespace AskCardStates

struct AskCardOption {
    QString value;
    QString label;

    static AskCardOption fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const AskCardOption&) const = default;
};

struct AskCardField {
    QString id;
    AskFieldType type = AskFieldType::unknown;
    QString label;
    std::optional<QString> help;
    std::optional<QString> placeholder;
    bool required = true;
    QList<AskCardOption> options;
    /// Characters of a one-time code, clamped to 4..10.
    qint64 length = 6;
    bool submitOnTap = false;

    /// A choice that sends the card when picked ("submitOnTap" or the id "action").
    bool sendsOnTap() const;

    static AskCardField fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const AskCardField&) const = default;
};

/// The answer to one field: a text or a flag, written as a bare JSON value.
struct AskAnswerValue {
    std::variant<QString, bool> value;

    static AskAnswerValue text(QString text) { return AskAnswerValue{std::move(text)}; }
    static AskAnswerValue flag(bool on) { return AskAnswerValue{on}; }
    bool isText() const { return std::holds_alternative<QString>(value); }
    bool isFlag() const { return std::holds_alternative<bool>(value); }
    QString textValue() const { return isText() ? std::get<QString>(value) : QString(); }
    bool flagValue() const { return isFlag() && std::get<bool>(value); }
    /// The text; "Confirmed" for a flag that is on; "" for one that is off.
    QString display() const;

    /// A JSON boolean is a flag, a JSON string a text; anything else fails.
    static AskAnswerValue read(const QJsonValue& value, const QString& path);
    QJsonValue toJsonValue() const;
    bool operator==(const AskAnswerValue&) const = default;
};

using AskAnswers = QMap<QString, AskAnswerValue>;

struct AskCardRelay {
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    QString title;

    /// "From helper: " and the first 160 characters of the title.
    QString line() const;

    static AskCardRelay fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const AskCardRelay&) const = default;
};

struct AskCard {
    QString cardId;
    QString title;
    std::optional<QString> message;
    std::optional<QString> createdAt;
    std::optional<QString> expiresAt;
    AskCardState state = AskCardState::waiting;
    std::optional<QString> answeredAt;
    QList<AskCardField> fields;
    std::optional<AskAnswers> answers;
    std::optional<QStringList> sentSecure;
    std::optional<AskCardRelay> relayedFrom;
    std::optional<QString> ownAnswer;

    const QString& id() const { return cardId; }
    /// The server's state, except a waiting card whose readable expiry lies
    /// strictly before `at`, which is `expired`.
    AskCardState effectiveState(const QDateTime& at) const;
    /// The only field of a one-field card whose field is a choice or a confirm.
    std::optional<AskCardField> tapField() const;

    static AskCard fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const AskCard&) const = default;
};

/// The list route's answer: {"cards": [...]}, "cards" required.
struct AskCardList {
    QList<AskCard> cards;
    static AskCardList fromJson(const QJsonValue& value, const QString& path = {});
};

/// The answer of the four card routes: {"card": card or null}.
struct AskCardAnswer {
    std::optional<AskCard> card;
    static AskCardAnswer fromJson(const QJsonValue& value, const QString& path = {});
};

namespace AskCardTime {
/// ISO 8601 with or without a fraction of a second, with "Z" or a numeric
/// offset (a colon in it is taken too); a time without a designator is UTC.
/// Absent, empty or anything else: none.
std::optional<QDateTime> parse(const std::optional<QString>& text);
/// The short local time of day of `text`, or of `now` when it does not read.
QString clock(const std::optional<QString>& text, const QDateTime& now);
/// `at` as the server writes it: UTC, whole seconds, "Z".
QString iso(const QDateTime& at);
} // namespace AskCardTime

} // namespace tolvane
