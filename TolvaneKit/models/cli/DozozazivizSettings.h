#pragma once
// Settings of the dozozaziviz, the server's assistant that sweeps the fleet:
// whether it runs, how often, with which model, effort and provider.

#include "TolvaneKit/core/Json.h"

#include <QtCore/QList>
#include <QtCore/QPair>

#include <optional>

namespace tolvane {

struct DozozazivizSettings {
    enum class Effort { off, low, medium, high };

    std::optional<bool> enabled;
    std::optional<qint64> intervalMin;
    std::optional<QString> model;
    /// One of the effort words.
    std::optional<QString> modelEffort;
    /// One of the ids of `providers()`.
    std::optional<QString> provider;

    static constexpr qint64 defaultIntervalMin = 30;
    static constexpr qint64 intervalRangeMin = 15;
    static constexpr qint64 intervalRangeMax = 240;
    /// "deepseek/deepseek-v4.1-flash-1017".
    static QString defaultModel();
    static constexpr Effort defaultEffort = Effort::high;
    /// "nanogpt".
    static QString defaultProvider();
    /// (id, label): ("nanogpt", "NanoGPT (default)"), ("openrouter", "OpenRouter").
    static QList<QPair<QString, QString>> providers();

    /// The effort whose word equals `modelEffort` exactly, or none.
    std::optional<Effort> effort() const;

    /// Strict types; every member optional.
    static DozozazivizSettings fromJson(const QJsonValue& value, const QString& path = {});
    /// Members in declared order, absent ones left out.
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }

    friend bool operator==(const DozozazivizSettings&, const DozozazivizSettings&) = default;
};

/// The word, also the raw value and id: "off", "low", "medium", "high".
QString toString(DozozazivizSettings::Effort effort);
std::optional<DozozazivizSettings::Effort> dozozazivizEffortFromString(const QString& word);
/// "Off", "Low", "Medium", "High".
QString label(DozozazivizSettings::Effort effort);
/// off, low, medium, high.
QList<DozozazivizSettings::Effort> allDozozazivizEfforts();

} // namespace tolvane
