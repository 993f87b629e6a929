/*
 * Converts trigger requests to and from JSON. One writer fills both output forms, so the object
 * and the bytes carry the same keys. The enum texts live in the toString functions alone and the
 * parsers compare against them, so a text changed there changes for reading and writing together.
 */
#include "TolvaneKit/models/sessionactions/TriggerRequest.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

// The order of the set calls is the key order of toJsonBytes; QJsonObject sorts its keys, so
// toJson does not show it.
json::ObjectWriter writer(const TriggerRequest& r)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), r.machine.toJson());
    w.set(QStringLiteral("action"), TriggerRequest::toString(r.action));
    w.set(QStringLiteral("cli"), r.cli.toJson());
    w.setOptional(QStringLiteral("id"), r.id);
    w.setOptional(QStringLiteral("dir"), r.dir);
    if (r.surface) w.set(QStringLiteral("surface"), TriggerRequest::toString(*r.surface));
    return w;
}

} // namespace

QString TriggerRequest::toString(Action action)
{
    switch (action) {
    case Action::new_: return QStringLiteral("new");
    case Action::resume: return QStringLiteral("resume");
    case Action::adopt: return QStringLiteral("adopt");
    }
    // Reached only by a value outside the enumerators; every path must return a text.
    return QStringLiteral("new");
}

QString TriggerRequest::toString(Surface surface)
{
    return surface == Surface::terminal ? QStringLiteral("terminal") : QStringLiteral("app");
}

std::optional<TriggerRequest::Action> TriggerRequest::actionFromString(const QString& raw)
{
    // A new action must join this list as well as the switch, or it would be written but refused
    // on reading.
    for (Action a : {Action::new_, Action::resume, Action::adopt})
        if (raw == toString(a)) return a;
    return std::nullopt;
}

std::optional<TriggerRequest::Surface> TriggerRequest::surfaceFromString(const QString& raw)
{
    for (Surface s : {Surface::app, Surface::terminal})
        if (raw == toString(s)) return s;
    return std::nullopt;
}

TriggerRequest TriggerRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    TriggerRequest t;
    t.machine = MachineID(r.required<QString>(u"machine"));
    const QString action = r.required<QString>(u"action");
    const auto a = actionFromString(action);
    if (!a) throw JsonError(r.pathOf(u"action"), QStringLiteral("unknown action \"%1\"").arg(action));
    t.action = *a;
    t.cli = CLIKind(r.required<QString>(u"cli"));
    t.id = r.optional<QString>(u"id");
    t.dir = r.optional<QString>(u"dir");
    if (const auto surface = r.optional<QString>(u"surface")) {
        const auto s = surfaceFromString(*surface);
        // An absent surface stays empty, but a present unknown one fails the whole request instead
        // of being dropped.
        if (!s) throw JsonError(r.pathOf(u"surface"), QStringLiteral("unknown surface \"%1\"").arg(*surface));
        t.surface = *s;
    }
    return t;
}

QJsonObject TriggerRequest::toJson() const
{
    return writer(*this).toObject();
}

QByteArray TriggerRequest::toJsonBytes() const
{
    return writer(*this).toOrderedBytes();
}

} // namespace tolvane
