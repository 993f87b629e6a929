#pragma once
// One hosted model of a CLI's model catalogue, with the texts that model lists
// derive from it. Decoding is strict: a missing "id" or "name", or a present
// key of the wrong JSON type, fails; absent and null optionals are the same.

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct OpenRouterModel {
    /// Prices in dollars per token, as decimal texts.
    struct Pricing {
        std::optional<QString> prompt;
        std::optional<QString> completion;

        static Pricing fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Pricing&) const = default;
    };

    struct Architecture {
        std::optional<QStringList> input_modalities;

        static Architecture fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Architecture&) const = default;
    };

    struct Capabilities {
        std::optional<bool> tools;
        std::optional<bool> vision;
        std::optional<bool> reasoning;

        static Capabilities fromJson(const QJsonValue& value, const QString& path);
        bool operator==(const Capabilities&) const = default;
    };

    QString id;
    QString name;
    std::optional<Pricing> pricing;
    std::optional<qint64> contextLength;
    std::optional<QString> provider;
    std::optional<QStringList> aliases;
    std::optional<QStringList> inputModalities;
    std::optional<Architecture> architecture;
    std::optional<Capabilities> capabilities;
    std::optional<QStringList> supportedParameters;
    std::optional<QString> group;
    std::optional<bool> subscription;

    static OpenRouterModel fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const OpenRouterModel&) const = default;

    /// The row title: the text after the first ":" of `name`, trimmed of
    /// spaces and tabs; `name` unchanged when it has no colon.
    QString display() const;
    /// `provider` when present (even empty); else the first non-empty piece of
    /// `name` split at ":" when it has one; else the first non-empty piece of
    /// `id` split at "/"; else "".
    QString providerLabel() const;
    /// "varies", "", "out $x /M", "in $x /M", "free" or "$x / $y per M".
    QString priceLabel() const;
    /// "tools", "vision", "reasoning", "ctx 128K", each when it applies.
    QStringList capabilityLabels() const;
    /// id, name, provider ("" when absent), then every alias.
    QStringList searchFields() const;
};

} // namespace tolvane
