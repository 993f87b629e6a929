/*
 * Decodes the notification settings, answers whether a given switch is on, and builds the partial
 * updates that change them. Reading goes through `readNode` templates that serve both parsed
 * values and raw bytes; most fields are optional, so what the server left out stays visibly
 * absent. `isOn` fills those gaps with a fixed default per switch, and
 * `NotifySettingsPatch::toggle` is its counterpart, turning the same ids into a patch that sets
 * one value. `toJsonBytes` serialises a patch through the `writer` methods of the nested types.
 * The quiet hours' times travel as text and are converted to and from `QTime` at the end.
 */
#include "TolvaneKit/models/notify/NotifySettings.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

namespace {

// Shared by `isOn` and `toggle`, which both cut it off to get the event kind. It is built during
// static initialisation, so neither of them should be called from another source file's static
// initialiser, where it may not exist yet.
const QString kEventPrefix = QStringLiteral("ntf-ev-");

QString notifyKeyText(const char* key)
{
    return QString::fromLatin1(key);
}

using NotifySettingsKey = QLatin1StringView;

/// A required member that was not in its object: "missing".
template <class Node> void notifySettingsRequire(Node& node, bool seen, const char* key)
{
    // The caller's walk over the members must be finished, since `seen` is meaningful only then.
    if (!seen) node.absent(NotifySettingsKey(key), [](Node& missing) { json::requirePresent(missing); });
}

} // namespace

NotifyQuietHours NotifyQuietHours::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyQuietHours>(value, json::Path(path));
}

// No key is required, so an empty object decodes with all four fields absent. The times are not
// checked here: "9:00" is accepted as text and is turned down only by `NotifyQuietTime::parse`.
template <class Node> NotifyQuietHours NotifyQuietHours::readNode(Node& node)
{
    NotifyQuietHours q;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("enabled")) q.enabled = json::optional<bool>(v);
        else if (key == NotifySettingsKey("start")) q.start = json::optional<QString>(v);
        else if (key == NotifySettingsKey("end")) q.end = json::optional<QString>(v);
        else if (key == NotifySettingsKey("allowNeedsInput")) q.allowNeedsInput = json::optional<bool>(v);
    });
    return q;
}

// Returns the writer instead of a finished `QJsonObject`, which would sort its keys. `toJsonBytes`
// nests this writer in the patch, and `toJson` is built from it too, so both forms use the same
// keys.
json::ObjectWriter NotifyQuietHours::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    w.setOptional(notifyKeyText("start"), start);
    w.setOptional(notifyKeyText("end"), end);
    w.setOptional(notifyKeyText("allowNeedsInput"), allowNeedsInput);
    return w;
}

QJsonObject NotifyQuietHours::toJson() const
{
    return writer().toObject();
}

NotifyChannels NotifyChannels::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyChannels>(value, json::Path(path));
}

// Channels other than these two are dropped on decoding, such as the "email" one in the sample
// settings, and `writer` has no field to send them back from.
template <class Node> NotifyChannels NotifyChannels::readNode(Node& node)
{
    NotifyChannels c;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("telegram")) c.telegram = json::optional<bool>(v);
        else if (key == NotifySettingsKey("push")) c.push = json::optional<bool>(v);
    });
    return c;
}

json::ObjectWriter NotifyChannels::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("telegram"), telegram);
    w.setOptional(notifyKeyText("push"), push);
    return w;
}

NotifyArrivals NotifyArrivals::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyArrivals>(value, json::Path(path));
}

// The two flags are kept apart, each with its own absent state, because `isOn` falls back to a
// different default for each.
template <class Node> NotifyArrivals NotifyArrivals::readNode(Node& node)
{
    NotifyArrivals a;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("enabled")) a.enabled = json::optional<bool>(v);
        else if (key == NotifySettingsKey("includeAgents")) a.includeAgents = json::optional<bool>(v);
    });
    return a;
}

json::ObjectWriter NotifyArrivals::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    w.setOptional(notifyKeyText("includeAgents"), includeAgents);
    return w;
}

NotifySwitch NotifySwitch::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifySwitch>(value, json::Path(path));
}

// A single flag still gets its own type because the JSON nests it, as in
// "restoreNotice":{"enabled":false}.
template <class Node> NotifySwitch NotifySwitch::readNode(Node& node)
{
    NotifySwitch s;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("enabled")) s.enabled = json::optional<bool>(v);
    });
    return s;
}

json::ObjectWriter NotifySwitch::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    return w;
}

NotifyMute NotifyMute::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyMute>(value, json::Path(path));
}

// Machine, CLI and id are required because together they identify the muted session. The title and
// the end of the mute may be absent.
template <class Node> NotifyMute NotifyMute::readNode(Node& node)
{
    NotifyMute m;
    bool hasMachine = false, hasCli = false, hasID = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("machine")) { m.machine = json::required<QString>(v); hasMachine = true; }
        else if (key == NotifySettingsKey("cli")) { m.cli = json::required<QString>(v); hasCli = true; }
        else if (key == NotifySettingsKey("id")) { m.id = json::required<QString>(v); hasID = true; }
        else if (key == NotifySettingsKey("title")) m.title = json::optional<QString>(v);
        else if (key == NotifySettingsKey("until")) m.until = json::optional<QString>(v);
    });
    notifySettingsRequire(node, hasMachine, "machine");
    notifySettingsRequire(node, hasCli, "cli");
    notifySettingsRequire(node, hasID, "id");
    return m;
}

// A patch has no member for mutes in `toJsonBytes`, so this builds a complete object of its own
// instead of offering a writer for nesting.
QJsonObject NotifyMute::toJson() const
{
    json::ObjectWriter w;
    w.set(notifyKeyText("machine"), machine);
    w.set(notifyKeyText("cli"), cli);
    w.set(notifyKeyText("id"), id);
    w.setOptional(notifyKeyText("title"), title);
    w.setOptional(notifyKeyText("until"), until);
    return w.toObject();
}

NotifyAuditCheck NotifyAuditCheck::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifyAuditCheck>(value, json::Path(path));
}

// The texts and the daily cap are taken as they come; no range or list of known values is applied
// at this point.
template <class Node> NotifyAuditCheck NotifyAuditCheck::readNode(Node& node)
{
    NotifyAuditCheck c;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("enabled")) c.enabled = json::optional<bool>(v);
        else if (key == NotifySettingsKey("cli")) c.cli = json::optional<QString>(v);
        else if (key == NotifySettingsKey("model")) c.model = json::optional<QString>(v);
        else if (key == NotifySettingsKey("effort")) c.effort = json::optional<QString>(v);
        else if (key == NotifySettingsKey("dailyCap")) c.dailyCap = json::optional<qint64>(v);
    });
    return c;
}

json::ObjectWriter NotifyAuditCheck::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    w.setOptional(notifyKeyText("cli"), cli);
    w.setOptional(notifyKeyText("model"), model);
    w.setOptional(notifyKeyText("effort"), effort);
    w.setOptional(notifyKeyText("dailyCap"), dailyCap);
    return w;
}

NotifySettings NotifySettings::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifySettings>(value, json::Path(path));
}

template <class Node> NotifySettings NotifySettings::readNode(Node& node)
{
    NotifySettings s;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("events")) {
            // The event kinds are open-ended keys, so they are read as a map and a kind unknown to
            // this code is kept. The map reader has no optional form here, so the null check is
            // what leaves `events` absent instead of handing it a null.
            if (!v.isAbsentOrNull()) s.events = JsonMaps::read<bool>(v);
        }
        else if (key == NotifySettingsKey("mainOnly")) s.mainOnly = json::optional<bool>(v);
        else if (key == NotifySettingsKey("pushMainOnly")) s.pushMainOnly = json::optional<bool>(v);
        else if (key == NotifySettingsKey("quietHours")) s.quietHours = json::optional<NotifyQuietHours>(v);
        else if (key == NotifySettingsKey("channels")) s.channels = json::optional<NotifyChannels>(v);
        else if (key == NotifySettingsKey("mutes")) s.mutes = json::optional<QList<NotifyMute>>(v);
        else if (key == NotifySettingsKey("arrivals")) s.arrivals = json::optional<NotifyArrivals>(v);
        else if (key == NotifySettingsKey("restoreNotice")) s.restoreNotice = json::optional<NotifySwitch>(v);
        else if (key == NotifySettingsKey("auditCheck")) s.auditCheck = json::optional<NotifyAuditCheck>(v);
    });
    return s;
}

// Gives the stored value if there is one and the switch's default otherwise. With events
// {"stuck":false}, "ntf-ev-stuck" is off, "ntf-ev-error" is on by default and "ntf-ev-idle" is off
// by default.
bool NotifySettings::isOn(const QString& id) const
{
    if (id.startsWith(kEventPrefix)) {
        const QString kind = id.mid(kEventPrefix.size());
        if (events) {
            const auto it = events->constFind(kind);
            if (it != events->constEnd()) return it.value();
        }
        // Reached both when there is no events map and when the map lacks this kind. Idle is the
        // one event that starts off; any other kind, even one not in the catalog, reads as on.
        return kind != QLatin1String("idle");
    }
    // A missing group and a missing field inside a present group both lead to the fallback. With
    // channels {"push":false}, push is off while telegram, which is not mentioned, reads as on.
    const auto read = [](const auto& object, auto member, bool fallback) {
        if (!object) return fallback;
        return ((*object).*member).value_or(fallback);
    };
    if (id == QLatin1String("ntf-ch-telegram")) return read(channels, &NotifyChannels::telegram, true);
    if (id == QLatin1String("ntf-ch-push")) return read(channels, &NotifyChannels::push, true);
    if (id == QLatin1String("ntf-restore-notice")) return read(restoreNotice, &NotifySwitch::enabled, false);
    // The two main-only flags sit directly in the settings instead of in a group, so they need no
    // member pointer. The defaults in this list are what a user sees before anything has been
    // stored.
    if (id == QLatin1String("ntf-main-only")) return mainOnly.value_or(true);
    if (id == QLatin1String("ntf-push-main-only")) return pushMainOnly.value_or(true);
    if (id == QLatin1String("ntf-arrivals")) return read(arrivals, &NotifyArrivals::enabled, true);
    if (id == QLatin1String("ntf-arrivals-agents")) return read(arrivals, &NotifyArrivals::includeAgents, false);
    if (id == QLatin1String("ntf-quiet-enabled")) return read(quietHours, &NotifyQuietHours::enabled, false);
    if (id == QLatin1String("ntf-quiet-needs")) return read(quietHours, &NotifyQuietHours::allowNeedsInput, true);
    // An unknown id reads as off, and `toggle` returns no patch for it. A new switch therefore
    // needs a branch in both functions.
    return false;
}

// Sets the one value behind the switch and leaves the rest of the patch absent. The nested structs
// are filled by position, so the place of `v` selects the field: first in `NotifyChannels` is
// telegram, second is push. Reordering those fields in the header would silently redirect the
// switches.
std::optional<NotifySettingsPatch> NotifySettingsPatch::toggle(const QString& id, bool v)
{
    NotifySettingsPatch p;
    // For "ntf-ev-idle" and true the patch holds a map with the single entry "idle": true. It does
    // not start from the stored map, so the other kinds are not part of the change.
    if (id.startsWith(kEventPrefix)) p.events = QMap<QString, bool>{{id.mid(kEventPrefix.size()), v}};
    else if (id == QLatin1String("ntf-ch-telegram")) p.channels = NotifyChannels{v, std::nullopt};
    else if (id == QLatin1String("ntf-ch-push")) p.channels = NotifyChannels{std::nullopt, v};
    else if (id == QLatin1String("ntf-restore-notice")) p.restoreNotice = NotifySwitch{v};
    else if (id == QLatin1String("ntf-main-only")) p.mainOnly = v;
    else if (id == QLatin1String("ntf-push-main-only")) p.pushMainOnly = v;
    else if (id == QLatin1String("ntf-arrivals")) p.arrivals = NotifyArrivals{v, std::nullopt};
    else if (id == QLatin1String("ntf-arrivals-agents")) p.arrivals = NotifyArrivals{std::nullopt, v};
    else if (id == QLatin1String("ntf-quiet-enabled")) p.quietHours = NotifyQuietHours{v, std::nullopt, std::nullopt, std::nullopt};
    else if (id == QLatin1String("ntf-quiet-needs")) p.quietHours = NotifyQuietHours{std::nullopt, std::nullopt, std::nullopt, v};
    else return std::nullopt;
    return p;
}

// Unlike `toggle`, this takes a whole group, so several fields can change in one patch. Fields
// that are absent in `check` stay absent in the patch.
NotifySettingsPatch NotifySettingsPatch::auditCheckPatch(const NotifyAuditCheck& check)
{
    NotifySettingsPatch p;
    p.auditCheck = check;
    return p;
}

// Both ends are sent together, while the on/off flag and the needs-input exception stay absent.
// The texts are taken unchecked; `NotifyQuietTime::format` produces the form that `parse` reads
// back.
NotifySettingsPatch NotifySettingsPatch::quietTimes(const QString& start, const QString& end)
{
    NotifySettingsPatch p;
    p.quietHours = NotifyQuietHours{std::nullopt, start, end, std::nullopt};
    return p;
}

// Members are added in the fixed order below, whatever order the patch was filled in.
QByteArray NotifySettingsPatch::toJsonBytes() const
{
    json::ObjectWriter w;
    if (events) {
        json::ObjectWriter kinds;
        // A `QMap` iterates in key order, so the same set of events is written in the same order
        // each time. A map that is present but empty still adds an "events" object.
        for (auto it = events->constBegin(); it != events->constEnd(); ++it) kinds.set(it.key(), it.value());
        w.set(notifyKeyText("events"), kinds);
    }
    w.setOptional(notifyKeyText("mainOnly"), mainOnly);
    w.setOptional(notifyKeyText("pushMainOnly"), pushMainOnly);
    // The nested groups need these checks because `writer()` is called through the optional, and
    // dereferencing an empty one is undefined behaviour.
    if (quietHours) w.set(notifyKeyText("quietHours"), quietHours->writer());
    if (channels) w.set(notifyKeyText("channels"), channels->writer());
    if (arrivals) w.set(notifyKeyText("arrivals"), arrivals->writer());
    if (restoreNotice) w.set(notifyKeyText("restoreNotice"), restoreNotice->writer());
    if (auditCheck) w.set(notifyKeyText("auditCheck"), auditCheck->writer());
    return w.toOrderedBytes();
}

NotifySettingsResponse NotifySettingsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<NotifySettingsResponse>(value, json::Path(path));
}

NotifySettingsResponse NotifySettingsResponse::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<NotifySettingsResponse>(bytes);
}

// Only "ok" is required. Nothing here ties it to the other two members, so a caller must look at
// `ok` and also check that `settings` is present before using it.
template <class Node> NotifySettingsResponse NotifySettingsResponse::readNode(Node& node)
{
    NotifySettingsResponse a;
    bool hasOk = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == NotifySettingsKey("ok")) { a.ok = json::required<bool>(v); hasOk = true; }
        else if (key == NotifySettingsKey("settings")) a.settings = json::optional<NotifySettings>(v);
        else if (key == NotifySettingsKey("error")) a.error = json::optional<QString>(v);
    });
    notifySettingsRequire(node, hasOk, "ok");
    return a;
}

// The template bodies are in this source file, so the types get one instantiation per node kind
// here for other files to link against. The nested types are listed as well as the two outer ones.
// A new type with a `readNode` needs the same pair.
template NotifyQuietHours NotifyQuietHours::readNode<json::ValueNode>(json::ValueNode&);
template NotifyQuietHours NotifyQuietHours::readNode<json::BytesNode>(json::BytesNode&);
template NotifyChannels NotifyChannels::readNode<json::ValueNode>(json::ValueNode&);
template NotifyChannels NotifyChannels::readNode<json::BytesNode>(json::BytesNode&);
template NotifyArrivals NotifyArrivals::readNode<json::ValueNode>(json::ValueNode&);
template NotifyArrivals NotifyArrivals::readNode<json::BytesNode>(json::BytesNode&);
template NotifySwitch NotifySwitch::readNode<json::ValueNode>(json::ValueNode&);
template NotifySwitch NotifySwitch::readNode<json::BytesNode>(json::BytesNode&);
template NotifyMute NotifyMute::readNode<json::ValueNode>(json::ValueNode&);
template NotifyMute NotifyMute::readNode<json::BytesNode>(json::BytesNode&);
template NotifyAuditCheck NotifyAuditCheck::readNode<json::ValueNode>(json::ValueNode&);
template NotifyAuditCheck NotifyAuditCheck::readNode<json::BytesNode>(json::BytesNode&);
template NotifySettings NotifySettings::readNode<json::ValueNode>(json::ValueNode&);
template NotifySettings NotifySettings::readNode<json::BytesNode>(json::BytesNode&);
template NotifySettingsResponse NotifySettingsResponse::readNode<json::ValueNode>(json::ValueNode&);
template NotifySettingsResponse NotifySettingsResponse::readNode<json::BytesNode>(json::BytesNode&);

namespace {

std::optional<int> notifyTwoDigits(QStringView text)
{
    // `toInt` ignores white space around a number, so " 7" would otherwise pass as 7. Refusing it
    // here keeps a padded text from being read as a time.
    for (const QChar c : text)
        if (c.isSpace()) return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::optional<QTime> NotifyQuietTime::parse(const std::optional<QString>& text)
{
    // A length of exactly five means that the first two and the last two characters never overlap,
    // with one character between them. "7:30" has four characters and is refused, while "07:30"
    // goes on.
    if (!text || text->size() != 5) return std::nullopt;
    const std::optional<int> hour = notifyTwoDigits(QStringView(*text).left(2));
    const std::optional<int> minute = notifyTwoDigits(QStringView(*text).right(2));
    // "22:00" gives 22 and 0 and passes; "24:00" fails on the hour, so midnight has to be written
    // "00:00". The lower bounds matter because `toInt` accepts a minus sign. Without the range
    // check, `QTime` would be built invalid and returned as if it were a result.
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return QTime(*hour, *minute);
}

QString NotifyQuietTime::format(const QTime& time)
{
    // Both numbers are padded with zeros to two digits, so 7:05 becomes "07:05", the five
    // characters `parse` expects. Seconds are dropped, so a time that has them does not survive a
    // round trip.
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace tolvane
