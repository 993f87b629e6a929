/*
 * Keeps a set of machine keys as JSON text in the preferences. load decodes the stored text, hide
 * adds keys and forgetAnswered takes them out, and both write the result back through encode. No
 * copy is held between calls, so each change starts from what is stored at that moment.
 */
#include "TolvaneKit/models/machines/OfflineMachineHides.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace tolvane {

const QString& OfflineMachineHides::key()
{
    static const QString text = QStringLiteral("tn-offline-hidden");
    return text;
}

QSet<QString> OfflineMachineHides::decode(const QString& text)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QSet<QString> out;
    for (const QJsonValue& v : doc.array()) {
        // One bad element drops the whole set rather than just itself: ["mac", 3] decodes to
        // nothing hidden.
        if (!v.isString()) return {};
        out.insert(v.toString());
    }
    return out;
}

QString OfflineMachineHides::encode(const QSet<QString>& hidden)
{
    // A QSet iterates in no fixed order; sorting makes equal sets produce the same text.
    QList<QString> sorted(hidden.begin(), hidden.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    QJsonArray array;
    for (const QString& k : sorted) array.append(k);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QSet<QString> OfflineMachineHides::load(const Preferences& defaults)
{
    return decode(defaults.string(key()).value_or(QStringLiteral("[]")));
}

void OfflineMachineHides::hide(const QList<QString>& machines, Preferences& defaults)
{
    // Starting from the stored set keeps earlier hides. Stored text that does not decode counts as
    // empty and is replaced by the new keys alone.
    QSet<QString> hidden = load(defaults);
    for (const QString& m : machines) hidden.insert(m);
    defaults.setValue(key(), encode(hidden));
}

QSet<QString> OfflineMachineHides::forgetAnswered(const QSet<QString>& hidden,
                                                  const std::optional<QMap<QString, FleetMachineReach>>& machines)
{
    if (!machines || machines->isEmpty()) return hidden;
    QSet<QString> out;
    for (const QString& key : hidden) {
        const auto it = machines->constFind(key);
        if (it != machines->constEnd()) {
            if (it->state == QLatin1String("slow")) continue;
            // An "ok" without a time, or with 0, is not taken as an answer: "ok" with 12 ms
            // forgets the key, "ok" with 0 ms keeps it hidden.
            if (it->state == QLatin1String("ok") && it->elapsedMs && *it->elapsedMs > 0) continue;
        }
        out.insert(key);
    }
    return out;
}

void OfflineMachineHides::forgetAnswered(const std::optional<QMap<QString, FleetMachineReach>>& machines,
                                         Preferences& defaults)
{
    const QSet<QString> hidden = load(defaults);
    const QSet<QString> remaining = forgetAnswered(hidden, machines);
    // The other overload only removes keys, so a difference means at least one was forgotten.
    if (remaining != hidden) defaults.setValue(key(), encode(remaining));
}

QString OfflineMachineHides::offlineText(const QList<QString>& names)
{
    // Only a single name is spelled out; an empty list would read "0 computers are offline".
    if (names.size() == 1) return names.first() + QStringLiteral(" is offline");
    return QString::number(names.size()) + QStringLiteral(" computers are offline");
}

} // namespace tolvane
