/*
 * Converts status answers between JSON and structs, and derives one status per slot from them.
 * Decoding runs from the outer status down through its slot entries, agents, leases and needs,
 * with the path passed along to each reader. Encoding mirrors this and leaves out absent members.
 * Callers that work per slot go through slotStatuses, which gives a pool answer and a
 * single-computer answer the same shape. A new member has to be added to decoding, encoding and,
 * for the status itself, the handwritten comparison; slot entries also pass through asStatus.
 */
#include "TolvaneKit/models/computer/ComputerStatus.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

// Writes a key only when the optional holds a value, so an absent member stays absent after a
// round trip instead of turning into a null or a default.
template <class T> void computerStatusPut(QJsonObject& o, const char* key, const std::optional<T>& value)
{
    if (value) o.insert(QLatin1String(key), json::ObjectWriter::encode(*value));
}

} // namespace

ComputerAgent ComputerAgent::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ComputerAgent a;
    a.machine = r.optional<QString>(u"machine");
    a.cli = r.optional<QString>(u"cli");
    a.id = r.optional<QString>(u"id");
    // "sessionId" is read only when "id" gave nothing, so "id" wins when both are sent. toJson
    // then writes "id", which means the original key name is not preserved.
    if (!a.id) a.id = r.optional<QString>(u"sessionId");
    a.title = r.optional<QString>(u"title");
    return a;
}

QJsonObject ComputerAgent::toJsonWithoutTitle() const
{
    QJsonObject o;
    computerStatusPut(o, "machine", machine);
    computerStatusPut(o, "cli", cli);
    computerStatusPut(o, "id", id);
    return o;
}

QJsonObject ComputerAgent::toJson() const
{
    // Builds on the version without a title, so a member added there appears in both forms.
    QJsonObject o = toJsonWithoutTitle();
    computerStatusPut(o, "title", title);
    return o;
}

ComputerExitNode ComputerExitNode::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ComputerExitNode n;
    n.name = r.optional<QString>(u"name");
    // Required, unlike the other members, so an exit node never takes the struct's default of
    // false for a missing value.
    n.healthy = r.required<bool>(u"healthy");
    n.reason = r.optional<QString>(u"reason");
    n.publicIp = r.optional<QString>(u"publicIp");
    n.loginUrl = r.optional<QString>(u"loginUrl");
    return n;
}

QJsonObject ComputerExitNode::toJson() const
{
    QJsonObject o;
    computerStatusPut(o, "name", name);
    // A plain bool has no absent state, so this key is always written, false included.
    o.insert(QStringLiteral("healthy"), healthy);
    computerStatusPut(o, "reason", reason);
    computerStatusPut(o, "publicIp", publicIp);
    computerStatusPut(o, "loginUrl", loginUrl);
    return o;
}

ComputerNeedsHuman ComputerNeedsHuman::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The values are matched to members by position. kind and note have the same type, so swapping
    // them here or in the struct would compile and silently exchange their contents.
    return ComputerNeedsHuman{r.optional<QString>(u"kind"), r.optional<QString>(u"note"), r.optional<qint64>(u"count")};
}

QJsonObject ComputerNeedsHuman::toJson() const
{
    QJsonObject o;
    computerStatusPut(o, "kind", kind);
    computerStatusPut(o, "note", note);
    computerStatusPut(o, "count", count);
    return o;
}

ComputerLease ComputerLease::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ComputerLease{r.optional<ComputerAgent>(u"agent")};
}

QJsonObject ComputerLease::toJson() const
{
    QJsonObject o;
    computerStatusPut(o, "agent", agent);
    return o;
}

ComputerSlotStatus ComputerSlotStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ComputerSlotStatus s;
    // The number is kept as sent, with no range check; only its absence or a wrong type is
    // refused.
    s.slot = r.required<qint64>(u"slot");
    s.state = r.optional<QString>(u"state");
    s.controller = r.optional<QString>(u"controller");
    s.agent = r.optional<ComputerAgent>(u"agent");
    s.lease = r.optional<ComputerLease>(u"lease");
    s.needsHuman = r.optional<ComputerNeedsHuman>(u"needsHuman");
    s.exitNode = r.optional<ComputerExitNode>(u"exitNode");
    s.networkReady = r.optional<bool>(u"networkReady");
    s.networkBlockReason = r.optional<QString>(u"networkBlockReason");
    s.route = r.optional<QString>(u"route");
    s.homeReason = r.optional<QString>(u"homeReason");
    s.viewerPath = r.optional<QString>(u"viewerPath");
    s.memoryMb = r.optional<qint64>(u"memoryMb");
    s.memoryLimitMb = r.optional<qint64>(u"memoryLimitMb");
    s.pausedAgent = r.optional<ComputerAgent>(u"pausedAgent");
    return s;
}

QJsonObject ComputerSlotStatus::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("slot"), slot);
    computerStatusPut(o, "state", state);
    computerStatusPut(o, "controller", controller);
    computerStatusPut(o, "agent", agent);
    computerStatusPut(o, "lease", lease);
    computerStatusPut(o, "needsHuman", needsHuman);
    computerStatusPut(o, "exitNode", exitNode);
    computerStatusPut(o, "networkReady", networkReady);
    computerStatusPut(o, "networkBlockReason", networkBlockReason);
    computerStatusPut(o, "route", route);
    computerStatusPut(o, "homeReason", homeReason);
    computerStatusPut(o, "viewerPath", viewerPath);
    computerStatusPut(o, "memoryMb", memoryMb);
    computerStatusPut(o, "memoryLimitMb", memoryLimitMb);
    computerStatusPut(o, "pausedAgent", pausedAgent);
    return o;
}

// Lets code written for a whole status handle one pool entry. The pool's own members (computers,
// limit and keepWarm) stay absent, so the result is not itself a pool.
ComputerStatus ComputerSlotStatus::asStatus() const
{
    ComputerStatus s;
    // Entries have no ok of their own. Without this value, calling slotStatuses on the result
    // would return an empty list.
    s.ok = true;
    s.state = state;
    s.controller = controller;
    // The entry's own agent wins; otherwise the lease's agent is used, which may be absent too.
    // The lease is also copied below, so a reader can still tell that the slot is leased.
    s.agent = agent ? agent : (lease ? lease->agent : std::nullopt);
    s.exitNode = exitNode;
    s.networkReady = networkReady;
    s.networkBlockReason = networkBlockReason;
    s.route = route;
    s.homeReason = homeReason;
    // The two structs name this member differently: a slot entry reads and writes "viewerPath", a
    // status "viewerUrl". The text is copied unchanged.
    s.viewerUrl = viewerPath;
    s.memoryMb = memoryMb;
    s.memoryLimitMb = memoryLimitMb;
    s.slot = slot;
    s.needsHuman = needsHuman;
    s.lease = lease;
    s.pausedAgent = pausedAgent;
    return s;
}

ComputerStatus ComputerStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ComputerStatus s;
    s.ok = r.optional<bool>(u"ok");
    s.state = r.optional<QString>(u"state");
    s.controller = r.optional<QString>(u"controller");
    s.agent = r.optional<ComputerAgent>(u"agent");
    s.exitNode = r.optional<ComputerExitNode>(u"exitNode");
    s.networkReady = r.optional<bool>(u"networkReady");
    s.networkBlockReason = r.optional<QString>(u"networkBlockReason");
    s.route = r.optional<QString>(u"route");
    s.homeReason = r.optional<QString>(u"homeReason");
    s.viewerUrl = r.optional<QString>(u"viewerUrl");
    s.memoryMb = r.optional<qint64>(u"memoryMb");
    s.memoryLimitMb = r.optional<qint64>(u"memoryLimitMb");
    s.computers = r.optional<QList<ComputerSlotStatus>>(u"computers");
    s.limit = r.optional<qint64>(u"limit");
    s.keepWarm = r.optional<QList<qint64>>(u"keepWarm");
    s.slot = r.optional<qint64>(u"slot");
    s.needsHuman = r.optional<ComputerNeedsHuman>(u"needsHuman");
    s.lease = r.optional<ComputerLease>(u"lease");
    s.pausedAgent = r.optional<ComputerAgent>(u"pausedAgent");
    return s;
}

QJsonObject ComputerStatus::toJson() const
{
    QJsonObject o;
    computerStatusPut(o, "ok", ok);
    computerStatusPut(o, "state", state);
    computerStatusPut(o, "controller", controller);
    computerStatusPut(o, "agent", agent);
    computerStatusPut(o, "exitNode", exitNode);
    computerStatusPut(o, "networkReady", networkReady);
    computerStatusPut(o, "networkBlockReason", networkBlockReason);
    computerStatusPut(o, "route", route);
    computerStatusPut(o, "homeReason", homeReason);
    computerStatusPut(o, "viewerUrl", viewerUrl);
    computerStatusPut(o, "memoryMb", memoryMb);
    computerStatusPut(o, "memoryLimitMb", memoryLimitMb);
    computerStatusPut(o, "computers", computers);
    computerStatusPut(o, "limit", limit);
    computerStatusPut(o, "keepWarm", keepWarm);
    computerStatusPut(o, "slot", slot);
    computerStatusPut(o, "needsHuman", needsHuman);
    computerStatusPut(o, "lease", lease);
    computerStatusPut(o, "pausedAgent", pausedAgent);
    return o;
}

QString ComputerStatus::stateWord() const
{
    // Only an absent state becomes "off"; an empty or unknown word is returned as it is.
    return state.value_or(QStringLiteral("off"));
}

QString ComputerStatus::controllerWord() const
{
    return controller.value_or(QStringLiteral("none"));
}

bool ComputerStatus::isPool() const
{
    // An empty list counts as no pool, so slotStatuses then treats the answer as a single
    // computer.
    return computers && !computers->isEmpty();
}

qint64 ComputerStatus::poolLimit() const
{
    return limit.value_or(3);
}

QList<ComputerStatus> ComputerStatus::slotStatuses() const
{
    // An absent ok compares unequal to true, so it gives an empty list just as false does.
    if (ok != true) return {};
    QList<ComputerStatus> out;
    if (isPool()) {
        out.reserve(computers->size());
        // Order and duplicates are kept as sent, which matters to callers that take the first
        // match.
        for (const ComputerSlotStatus& entry : *computers) out.append(entry.asStatus());
        return out;
    }
    // A copy is changed because this method is const and the caller's answer must keep its
    // members.
    ComputerStatus single = *this;
    single.ok = true;
    single.computers.reset();
    single.limit.reset();
    single.keepWarm.reset();
    // Replaces any number that was sent: an answer with slot 2 and no computers is listed as slot
    // 1, so status(2) finds nothing in it.
    single.slot = 1;
    out.append(std::move(single));
    return out;
}

std::optional<ComputerStatus> ComputerStatus::status(qint64 wanted) const
{
    // If two entries share a number, the first is returned. The result is a copy, independent of
    // this answer, and is none when ok is not true.
    for (const ComputerStatus& s : slotStatuses())
        if (s.slotNumber() == wanted) return s;
    return std::nullopt;
}

// Written out here, where ComputerSlotStatus is a complete type; the header only declares it ahead
// of ComputerStatus, which holds a list of it. A member left out of this chain would make
// differing statuses compare equal. Absent and present values differ, so a missing state is not
// equal to "off".
bool operator==(const ComputerStatus& a, const ComputerStatus& b)
{
    return a.ok == b.ok && a.state == b.state && a.controller == b.controller && a.agent == b.agent &&
           a.exitNode == b.exitNode && a.networkReady == b.networkReady &&
           a.networkBlockReason == b.networkBlockReason && a.route == b.route && a.homeReason == b.homeReason &&
           a.viewerUrl == b.viewerUrl && a.memoryMb == b.memoryMb && a.memoryLimitMb == b.memoryLimitMb &&
           a.computers == b.computers && a.limit == b.limit && a.keepWarm == b.keepWarm && a.slot == b.slot &&
           a.needsHuman == b.needsHuman && a.lease == b.lease && a.pausedAgent == b.pausedAgent;
}

} // namespace tolvane
