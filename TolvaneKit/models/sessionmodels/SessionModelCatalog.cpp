/*
 * Builds the model state of a session from JSON, then answers from it the flat list of options and
 * the effort level to show as selected. Most members fail the whole catalogue on a wrong type; the
 * two tolerant reads at the end fall back to no value.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelCatalog.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionModelCatalog SessionModelCatalog::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionModelCatalog c;
    c.ok = r.value<bool>(u"ok", true);
    c.current = r.optional<SessionModelRef>(u"current");
    c.switchable = r.value<bool>(u"switchable", false);
    c.reason = r.optional<QString>(u"reason");
    // The key is tested first because decodeModelMode throws on anything but text; without the key
    // the mode keeps its default, none.
    if (r.has(u"mode")) c.mode = SessionModelModes::decodeModelMode(r.raw(u"mode"), r.pathOf(u"mode"));
    c.groups = r.value<QList<SessionModelGroup>>(u"groups", {});
    c.favorites = r.value<QStringList>(u"favorites", {});
    c.recent = r.value<QStringList>(u"recent", {});
    c.effort = r.optional<QString>(u"effort");
    c.effortDefault = r.optional<QString>(u"effortDefault");
    c.effortOptions = r.value<QStringList>(u"effortOptions", {});
    if (r.has(u"effortMode"))
        c.effortMode = SessionModelModes::decodeEffortMode(r.raw(u"effortMode"), r.pathOf(u"effortMode"));
    // A job that cannot be read, for example one whose "ok" is a text, is dropped alone and the
    // models stay usable.
    c.switchJob = r.tolerant<std::optional<SessionModelApplyResponse>>(u"switch", std::nullopt);
    c.effortReason = r.tolerant<std::optional<QString>>(u"effortReason", std::nullopt);
    return c;
}

QList<SessionModelOption> SessionModelCatalog::allModels() const
{
    QList<SessionModelOption> out;
    for (const SessionModelGroup& group : groups) out.append(group.models);
    return out;
}

std::optional<QString> SessionModelCatalog::selectedEffort() const
{
    // Presence decides, not content: an empty `effort` is returned and hides effortDefault.
    if (effort) return effort;
    return effortDefault;
}

} // namespace tolvane
