#pragma once
// One typed detail of an interaction event: text, a 64-bit integer or a
// Boolean. On the wire it is a bare JSON scalar. Details are written as plain
// maps: InteractionDetail{{"status", 200}, {"longPoll", true}, {"method", "GET"}}.

#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <concepts>
#include <limits>
#include <type_traits>
#include <variant>

namespace tolvane {

struct InteractionDetailValue {
    std::variant<QString, qint64, bool> value;

    /// Empty text (for containers).
    InteractionDetailValue() = default;
    InteractionDetailValue(QString text) : value(std::move(text)) {}
    InteractionDetailValue(const char* text) : value(QString::fromUtf8(text)) {}
    InteractionDetailValue(const char16_t* text) : value(QString::fromUtf16(text)) {}
    InteractionDetailValue(bool flag) : value(flag) {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, char16_t>)
    InteractionDetailValue(I number) : value(clamp(number))
    {
    }

    static InteractionDetailValue string(QString text) { return InteractionDetailValue(std::move(text)); }
    static InteractionDetailValue integer(qint64 number) { return InteractionDetailValue(number); }
    static InteractionDetailValue boolean(bool flag) { return InteractionDetailValue(flag); }

    bool isString() const { return std::holds_alternative<QString>(value); }
    bool isInteger() const { return std::holds_alternative<qint64>(value); }
    bool isBool() const { return std::holds_alternative<bool>(value); }
    /// The payload of the matching case, or null.
    const QString* stringValue() const { return std::get_if<QString>(&value); }
    const qint64* integerValue() const { return std::get_if<qint64>(&value); }
    const bool* boolValue() const { return std::get_if<bool>(&value); }

    /// The text itself, the integer in decimal, or "true" / "false".
    QString displayText() const;

    QJsonValue toJson() const;
    /// Tries a Boolean, then a whole number, then text; fails with the error of
    /// the text attempt when none fits.
    static InteractionDetailValue fromJson(const QJsonValue& json, const QString& path);

    bool operator==(const InteractionDetailValue&) const = default;

private:
    template <std::integral I> static qint64 clamp(I number)
    {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(qint64)) {
            if (number > static_cast<I>(std::numeric_limits<qint64>::max()))
                return std::numeric_limits<qint64>::max();
        }
        return static_cast<qint64>(number);
    }
};

/// The detail map of an event (keys sorted, so its encoding is stable).
using InteractionDetail = QMap<QString, InteractionDetailValue>;

} // namespace tolvane
