/*
 * Converts the clean-up records between JSON and structs. Records that hold helper rows or parents
 * have one readNode template, built for a QJsonValue tree and for raw bytes, so both sources
 * follow the same rules; the smaller replies go through ObjectReader and the request bodies
 * through ObjectWriter. A helper row is read leniently, with fallbacks, while parents, legacy
 * lists and previews insist on certain keys. The machine, cli and agent id of a row make up its
 * row id and also fill the keep and delete requests.
 */
#include "TolvaneKit/models/cleanup/CleanupRecords.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

namespace {

using L = QLatin1StringView;

/// Reports the first required key that the walk did not meet.
template <class Node> void requireSeen(Node& node, bool seen, const char* key)
{
    // A walk over the members cannot report a key that never occurs. Each reader therefore sets a
    // flag when it meets a required key and passes the flag here after the walk.
    if (!seen) node.absent(QLatin1StringView(key), [](Node& missing) { json::requirePresent(missing); });
}

// Absent and null both give the fallback; anything else goes to the typed read, so a value of the
// wrong type is not silently replaced by the fallback.
template <class T, class Node> T withDefault(Node& v, T fallback)
{
    if (v.isAbsentOrNull()) return fallback;
    return json::read<T>(v);
}

} // namespace

CleanupPolicy CleanupPolicy::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CleanupPolicy p;
    // The struct's own initial values serve as the fallbacks, so a default is changed in the
    // struct and not here.
    p.autoApply = r.value<bool>(u"autoApply", p.autoApply);
    p.retentionDays = r.value<qint64>(u"retentionDays", p.retentionDays);
    p.parentGoneHours = r.value<qint64>(u"parentGoneHours", p.parentGoneHours);
    p.firstApplyApprovedAt = r.optional<QString>(u"firstApplyApprovedAt");
    p.automationIdleMinutes = r.value<qint64>(u"automationIdleMinutes", p.automationIdleMinutes);
    p.showAutomation = r.value<bool>(u"showAutomation", p.showAutomation);
    return p;
}

CleanupPolicyEnvelope CleanupPolicyEnvelope::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The policy key itself is required, unlike the fields inside it.
    return {r.required<CleanupPolicy>(u"policy")};
}

// Covers four of the six fields that a policy reads: firstApplyApprovedAt and
// automationIdleMinutes cannot be changed through a patch.
QByteArray CleanupPolicyPatch::toJsonBytes() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("autoApply"), autoApply);
    w.setOptional(QStringLiteral("showAutomation"), showAutomation);
    w.setOptional(QStringLiteral("retentionDays"), retentionDays);
    w.setOptional(QStringLiteral("parentGoneHours"), parentGoneHours);
    return w.toOrderedBytes();
}

// All three keys are required and unknown ones are ignored. The flags are needed because an empty
// member could come from an empty text as well as from a missing key.
template <class Node> CleanupParent CleanupParent::readNode(Node& node)
{
    CleanupParent p;
    bool hasMachine = false, hasCli = false, hasID = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("machine")) { p.machine = json::required<QString>(v); hasMachine = true; }
        else if (key == L("cli")) { p.cli = json::required<QString>(v); hasCli = true; }
        else if (key == L("id")) { p.id = json::required<QString>(v); hasID = true; }
    });
    // The checks run in a fixed order, so with several keys missing the error is about machine
    // first, wherever the others stood in the object.
    requireSeen(node, hasMachine, "machine");
    requireSeen(node, hasCli, "cli");
    requireSeen(node, hasID, "id");
    return p;
}

// The template body is in this source file, so other files can link only to the node types
// instantiated here. A further node type needs its own line, here and after each readNode below.
template CleanupParent CleanupParent::readNode<json::ValueNode>(json::ValueNode&);
template CleanupParent CleanupParent::readNode<json::BytesNode>(json::BytesNode&);

CleanupParent CleanupParent::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CleanupParent>(value, json::Path(path));
}

// No key is required. A missing key leaves the member's initial value, while null takes the
// fallback written here, so the two must be kept equal if missing and null are to read alike. The
// "id" key fills agentId, because id() is the composed row id.
template <class Node> CleanupAgent CleanupAgent::readNode(Node& node)
{
    CleanupAgent a;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("machine")) a.machine = withDefault<QString>(v, QString());
        else if (key == L("cli")) a.cli = withDefault<QString>(v, QString());
        else if (key == L("id")) a.agentId = withDefault<QString>(v, QString());
        else if (key == L("title")) a.title = json::optional<QString>(v);
        else if (key == L("status")) a.status = withDefault<QString>(v, QStringLiteral("unknown"));
        else if (key == L("reason")) a.reason = json::optional<QString>(v);
        else if (key == L("eligible")) a.eligible = withDefault<bool>(v, false);
        else if (key == L("ambiguous")) a.ambiguous = withDefault<bool>(v, false);
        else if (key == L("keep")) a.keep = withDefault<bool>(v, false);
        else if (key == L("live")) a.live = withDefault<bool>(v, false);
        else if (key == L("providerDelete")) a.providerDelete = withDefault<QString>(v, QStringLiteral("unsupported"));
        else if (key == L("lastActivityAt")) a.lastActivityAt = json::optional<QString>(v);
        else if (key == L("createdAt")) a.createdAt = json::optional<QString>(v);
        else if (key == L("releasedAt")) a.releasedAt = json::optional<QString>(v);
        else if (key == L("statusAt")) a.statusAt = json::optional<QString>(v);
        else if (key == L("parent")) a.parent = json::optional<CleanupParent>(v);
    });
    return a;
}

template CleanupAgent CleanupAgent::readNode<json::ValueNode>(json::ValueNode&);
template CleanupAgent CleanupAgent::readNode<json::BytesNode>(json::BytesNode&);

CleanupAgent CleanupAgent::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CleanupAgent>(value, json::Path(path));
}

// Joins the three parts with colons: machine "m1", cli "claude" and agent id "42" give
// "m1:claude:42", 12 characters, which is 2 + 6 + 2 and the two colons reserved above the joins.
// Owner choices are looked up by this text and chosenIds() returns it, so a change of format would
// orphan choices already made.
QString CleanupAgent::id() const
{
    QString out;
    out.reserve(machine.size() + cli.size() + agentId.size() + 2);
    out += machine;
    out += QLatin1Char(':');
    out += cli;
    out += QLatin1Char(':');
    out += agentId;
    return out;
}

// Only an absent title falls back to the agent id; an empty one is returned as it is.
QString CleanupAgent::displayTitle() const
{
    return title.value_or(agentId);
}

QString CleanupAgent::detailLine() const
{
    const QString dot = QStringLiteral(" \u00b7 ");
    return machine + dot + cli + dot + status;
}

// Looks at provider support and liveness alone, independent of eligible and keep, which decide the
// clean-up choice. A null providerDelete reads as "unsupported", so such a row is not deletable.
bool CleanupAgent::deletable() const
{
    return providerDelete == QLatin1String("supported") && !live;
}

template <class Node> CleanupLegacy CleanupLegacy::readNode(Node& node)
{
    CleanupLegacy l;
    bool hasSessions = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("sessions")) {
            l.sessions = json::required<QList<CleanupAgent>>(v);
            hasSessions = true;
        }
    });
    // An empty list passes this check; only a missing key fails it.
    requireSeen(node, hasSessions, "sessions");
    return l;
}

template CleanupLegacy CleanupLegacy::readNode<json::ValueNode>(json::ValueNode&);
template CleanupLegacy CleanupLegacy::readNode<json::BytesNode>(json::BytesNode&);

CleanupLegacy CleanupLegacy::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CleanupLegacy>(value, json::Path(path));
}

// The digest and the registry are required, since an apply request carries a digest and choices
// are made on registry rows. The review queue and the legacy part may be missing, and prepare()
// then treats them as empty.
template <class Node> CleanupPreview CleanupPreview::readNode(Node& node)
{
    CleanupPreview p;
    bool hasDigest = false, hasRegistry = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("approvalDigest")) { p.approvalDigest = json::required<QString>(v); hasDigest = true; }
        else if (key == L("generatedAt")) p.generatedAt = json::optional<QString>(v);
        else if (key == L("registry")) { p.registry = json::required<QList<CleanupAgent>>(v); hasRegistry = true; }
        else if (key == L("reviewQueue")) p.reviewQueue = json::optional<QList<CleanupAgent>>(v);
        else if (key == L("legacy")) p.legacy = json::optional<CleanupLegacy>(v);
    });
    requireSeen(node, hasDigest, "approvalDigest");
    requireSeen(node, hasRegistry, "registry");
    return p;
}

template CleanupPreview CleanupPreview::readNode<json::ValueNode>(json::ValueNode&);
template CleanupPreview CleanupPreview::readNode<json::BytesNode>(json::BytesNode&);

CleanupPreview CleanupPreview::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CleanupPreview>(value, json::Path(path));
}

// Takes the bytes of a reply directly, so the caller need not build a QJsonValue tree for a long
// registry first.
CleanupPreview CleanupPreview::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<CleanupPreview>(bytes);
}

CleanupIdentityBody CleanupIdentityBody::of(const CleanupAgent& row, bool keep)
{
    // Filled by position, so the order must match the members. It takes agentId and not id(),
    // because machine and cli travel under keys of their own.
    return {row.machine, row.cli, row.agentId, keep};
}

QByteArray CleanupIdentityBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("keep"), keep);
    return w.toOrderedBytes();
}

// The reply's content is ignored, so no shape of JSON makes this reading fail.
CleanupActionResult CleanupActionResult::fromJson(const QJsonValue&, const QString&)
{
    return {};
}

// Names the row by the same three parts as the keep request, without a keep flag.
CleanupDeleteBody CleanupDeleteBody::of(const CleanupAgent& row)
{
    return {row.machine, row.cli, row.agentId};
}

QByteArray CleanupDeleteBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

CleanupDeleteResult CleanupDeleteResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The backup may be missing; CleanupText::deleted() then says "created" in its place.
    return {r.optional<QString>(u"backup")};
}

QByteArray CleanupApplyBody::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("approvalDigest"), approvalDigest);
    // One array of texts in the given order, where the keep and delete requests name a single row
    // by separate keys. An empty list is written as an empty array.
    w.set(QStringLiteral("ids"), QJsonValue(QJsonArray::fromStringList(ids)));
    return w.toOrderedBytes();
}

// Both lists must be present even when nothing was deleted or skipped, as CleanupText::applied()
// prints their sizes.
CleanupApplyReceipt CleanupApplyReceipt::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CleanupApplyReceipt receipt;
    receipt.deleted = r.required<QStringList>(u"deleted");
    receipt.skipped = r.required<QStringList>(u"skipped");
    receipt.receipt = r.required<QString>(u"receipt");
    return receipt;
}

CleanupApplyResult CleanupApplyResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Two levels use the same key: the outer "receipt" is an object, and the "receipt" inside it
    // is a text, as in {"receipt": {"deleted": [], "skipped": [], "receipt": "r1"}}.
    return {r.required<CleanupApplyReceipt>(u"receipt")};
}

} // namespace tolvane
