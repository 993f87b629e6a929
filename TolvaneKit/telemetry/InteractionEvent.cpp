/*
 * Maps interaction events to JSON and back. Each nested struct encodes and decodes itself, and the
 * event's own `toJson` and `fromJson` put the parts together; enum values travel as the fixed
 * names in the tables below. The two directions are not symmetrical: encoding leaves out details
 * the contract refuses and a `key` on other kinds, while decoding takes both as they come.
 */
#include "TolvaneKit/telemetry/InteractionEvent.h"

#include "TolvaneKit/core/EnumNames.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/telemetry/InteractionDetailContract.h"

namespace tolvane {

namespace {

// The row count is part of the type, so a new kind needs both its row and a larger count. The
// names are the wire format: changing one makes events written with the old spelling fail to
// decode. Rows keep the order of the enum, which `allInteractionKinds` promises to its callers.
constexpr EnumNames::Table<InteractionKind, 15> kKinds{{
    {InteractionKind::click, u"click"},
    {InteractionKind::tap, u"tap"},
    {InteractionKind::key, u"key"},
    {InteractionKind::drag, u"drag"},
    {InteractionKind::scroll, u"scroll"},
    {InteractionKind::focus, u"focus"},
    {InteractionKind::nav, u"nav"},
    {InteractionKind::request, u"request"},
    {InteractionKind::socket, u"socket"},
    {InteractionKind::termInput, u"term_input"},
    {InteractionKind::termEcho, u"term_echo"},
    {InteractionKind::error, u"error"},
    {InteractionKind::perf, u"perf"},
    {InteractionKind::hang, u"hang"},
    {InteractionKind::typing, u"typing"},
}};

constexpr EnumNames::Table<InteractionPlatform, 3> kPlatforms{{
    {InteractionPlatform::ios, u"ios"},
    {InteractionPlatform::ipados, u"ipados"},
    {InteractionPlatform::mac, u"mac"},
}};

constexpr EnumNames::Table<InteractionOutcome, 4> kOutcomes{{
    {InteractionOutcome::responded, u"RESPONDED"},
    {InteractionOutcome::noStateChange, u"NO_STATE_CHANGE"},
    {InteractionOutcome::error, u"ERROR"},
    {InteractionOutcome::interrupted, u"INTERRUPTED"},
}};

} // namespace

QString toString(InteractionKind kind) { return EnumNames::nameOf(kKinds, kind); }
QString toString(InteractionPlatform platform) { return EnumNames::nameOf(kPlatforms, platform); }
QString toString(InteractionOutcome outcome) { return EnumNames::nameOf(kOutcomes, outcome); }

// The parsers use the same tables as `toString`, so a name written in one direction is read back
// in the other.
std::optional<InteractionKind> interactionKindFromString(QStringView text) { return EnumNames::parse(kKinds, text); }
std::optional<InteractionPlatform> interactionPlatformFromString(QStringView text) { return EnumNames::parse(kPlatforms, text); }
std::optional<InteractionOutcome> interactionOutcomeFromString(QStringView text) { return EnumNames::parse(kOutcomes, text); }

QList<InteractionKind> allInteractionKinds() { return EnumNames::casesOf(kKinds); }

// Device

QJsonObject InteractionEvent::Device::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("platform"), toString(platform)},
                       {QStringLiteral("appVersion"), appVersion}};
}

InteractionEvent::Device InteractionEvent::Device::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    Device device;
    device.id = r.required<QString>(u"id");
    device.platform = EnumNames::decode(r, u"platform", interactionPlatformFromString);
    device.appVersion = r.required<QString>(u"appVersion");
    return device;
}

// Session

QJsonObject InteractionEvent::Session::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

InteractionEvent::Session InteractionEvent::Session::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    // The values must stay in the order in which `Session` declares its fields: all three are
    // strings, so a swap would compile unnoticed.
    return Session{r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id")};
}

// View

QJsonObject InteractionEvent::View::toJson() const
{
    QJsonObject o{{QStringLiteral("screen"), screen}, {QStringLiteral("mode"), mode}};
    o.insert(QStringLiteral("session"), session ? QJsonValue(session->toJson()) : QJsonValue(QJsonValue::Null));
    return o;
}

InteractionEvent::View InteractionEvent::View::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    View view;
    view.screen = r.required<QString>(u"screen");
    view.session = r.optional<Session>(u"session");
    // Read as plain text; it is not checked against the names listed in the header.
    view.mode = r.required<QString>(u"mode");
    return view;
}

// Target

QJsonObject InteractionEvent::Target::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("action"), action);
    w.setOptional(QStringLiteral("label"), label);
    w.setOptional(QStringLiteral("role"), role);
    w.setOptional(QStringLiteral("path"), path);
    return w.toObject();
}

InteractionEvent::Target InteractionEvent::Target::fromJson(const QJsonValue& json, const QString& path)
{
    // All four fields are optional, so an empty object decodes to a target with nothing set.
    const json::ObjectReader r(json, path);
    Target target;
    target.action = r.optional<QString>(u"action");
    target.label = r.optional<QString>(u"label");
    target.role = r.optional<QString>(u"role");
    target.path = r.optional<QString>(u"path");
    return target;
}

// Event

QJsonObject InteractionEvent::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), v);
    o.insert(QStringLiteral("seq"), seq);
    o.insert(QStringLiteral("t"), t);
    o.insert(QStringLiteral("device"), device.toJson());
    o.insert(QStringLiteral("view"), view.toJson());
    o.insert(QStringLiteral("kind"), toString(kind));
    // Only the outer optional is tested, so a target with no fields set is still written, as an
    // empty object.
    if (target) o.insert(QStringLiteral("target"), target->toJson());
    // Decoding does not apply this rule: a stray `key` on a click stays in memory and disappears
    // at the next encoding.
    if (kind == InteractionKind::key && key) o.insert(QStringLiteral("key"), *key);
    if (outcome) o.insert(QStringLiteral("outcome"), toString(*outcome));
    if (latencyMs) o.insert(QStringLiteral("latencyMs"), *latencyMs);
    if (detail) {
        // Filtering here also covers events that did not come from the recorder, such as decoded
        // ones, whose details have not been checked yet.
        const InteractionDetail kept = InteractionDetailContract::filtered(*detail);
        if (!kept.isEmpty()) {
            QJsonObject d;
            for (auto it = kept.cbegin(); it != kept.cend(); ++it) d.insert(it.key(), it.value().toJson());
            o.insert(QStringLiteral("detail"), d);
        }
    }
    return o;
}

InteractionEvent InteractionEvent::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    InteractionEvent event;
    // The version is stored but not compared with 1, so it does not influence how the rest is
    // decoded.
    event.v = r.required<qint64>(u"v");
    event.seq = r.required<qint64>(u"seq");
    event.t = r.required<QString>(u"t");
    event.device = r.required<Device>(u"device");
    event.view = r.required<View>(u"view");
    event.kind = EnumNames::decode(r, u"kind", interactionKindFromString);
    event.target = r.optional<Target>(u"target");
    event.key = r.optional<QString>(u"key");
    // An absent outcome stays empty, but one that is present must be a known name.
    if (r.has(u"outcome"))
        event.outcome = EnumNames::decode(r, u"outcome", interactionOutcomeFromString);
    event.latencyMs = r.optional<qint64>(u"latencyMs");
    if (r.has(u"detail")) {
        // Extended by each entry's key below, so that the value's decoder is told where in the
        // document it stands.
        const QString detailPath = r.pathOf(u"detail");
        const QJsonObject object = json::decodeObject(r.raw(u"detail"), detailPath);
        InteractionDetail detail;
        // Nothing is caught here, so a single value that is neither Boolean, whole number nor text
        // fails the entire event.
        for (auto it = object.begin(); it != object.end(); ++it)
            detail.insert(it.key(), InteractionDetailValue::fromJson(it.value(), json::keyPath(detailPath, it.key())));
        // An empty object gives an empty map, not an absent detail; encoding then omits it, so
        // that difference does not survive a round trip.
        event.detail = detail;
    }
    return event;
}

} // namespace tolvane
