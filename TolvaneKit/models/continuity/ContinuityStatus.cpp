/*
 * Parses the server's continuity status and answers questions about it: which row belongs to a
 * session, which rows failed, and how soon to poll again. Rows can be found by walking the list
 * with `session`, or through the hash from `ContinuityStatusIndex::build`, whose positions go to
 * the `ContinuityRow` constructor. Such a row keeps the whole status alive instead of copying its
 * data.
 */
#include "TolvaneKit/models/continuity/ContinuityStatus.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

ContinuityMachine ContinuityMachine::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ContinuityMachine m;
    m.machine = r.required<QString>(u"machine");
    m.restoring = r.value<bool>(u"restoring", false);
    m.total = r.value<int>(u"total", 0);
    m.done = r.value<int>(u"done", 0);
    m.restoreEnabled = r.value<bool>(u"restoreEnabled", true);
    m.lastRestoreAt = r.optional<QString>(u"lastRestoreAt");
    return m;
}

ContinuityStatus ContinuityStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ContinuityStatus s;
    s.now = r.optional<QString>(u"now");
    s.machines = r.value<QList<ContinuityMachine>>(u"machines", {});
    s.sessions = r.value<QList<ContinuitySessionState>>(u"sessions", {});
    return s;
}

std::optional<ContinuitySessionState> ContinuityStatus::session(const QString& machine, const QString& cli,
                                                                const QString& id) const
{
    // Compares the three fields one by one, so unlike the joined key it cannot confuse fields that
    // contain the separator.
    for (const ContinuitySessionState& row : sessions)
        if (row.machine == machine && row.cli == cli && row.id == id) return row;
    return std::nullopt;
}

QList<ContinuitySessionState> ContinuityStatus::failedRows(const std::optional<QString>& machine,
                                                           bool includeWorkersAndAutomation) const
{
    QList<ContinuitySessionState> out;
    for (const ContinuitySessionState& row : sessions) {
        if (row.state.kind != ContinuitySessionState::Kind::failed) continue;
        if (machine && *machine != row.machine) continue;
        // A row without a type passes this test; only a known type other than `main` is dropped.
        if (!includeWorkersAndAutomation && row.type && *row.type != SessionType::main) continue;
        out.append(row);
    }
    return out;
}

double ContinuityStatus::pollDelay() const
{
    constexpr double moving = 5.0;
    constexpr double resting = 20.0;
    for (const ContinuityMachine& m : machines)
        if (m.restoring) return moving;
    using K = ContinuitySessionState::Kind;
    for (const ContinuitySessionState& row : sessions) {
        if (row.state.kind == K::reconnecting || row.state.kind == K::updated) return moving;
        // An update that merely waits does not speed up polling: queue state "waiting" with
        // `manualQueued` false gives 20, and with `manualQueued` true gives 5.
        if (row.state.kind == K::updatePending &&
            ((row.queueState && *row.queueState == QLatin1String("restarting")) || row.manualQueued))
            return moving;
    }
    return resting;
}

// A position is valid only for the status it was built from, so the index has to be rebuilt
// whenever the status is replaced. For keys A, B, A the loop stores A as 2, B as 1, then
// overwrites A with 0.
ContinuityRowIndex ContinuityStatusIndex::build(const ContinuityStatus& status)
{
    ContinuityRowIndex index;
    index.reserve(status.sessions.size());
    // Walking backwards leaves the first row of a repeated key in the index.
    for (qsizetype i = status.sessions.size() - 1; i >= 0; --i) index.insert(status.sessions.at(i).key(), i);
    return index;
}

// Needs a non-null `status` and an `index` inside its sessions. The row's address stays good
// because the status is const and shared ownership keeps it alive.
ContinuityRow::ContinuityRow(const std::shared_ptr<const ContinuityStatus>& status, qsizetype index)
    // Shares the status's ownership and points at its row: one count, no copy.
    : m_row(status, &status->sessions.at(index))
{
}

ContinuityRow ContinuityRow::of(ContinuitySessionState state)
{
    ContinuityRow row;
    row.m_row = std::make_shared<const ContinuitySessionState>(std::move(state));
    return row;
}

std::optional<ContinuitySessionState> ContinuityRow::copy() const
{
    if (!m_row) return std::nullopt;
    return *m_row;
}

ContinuityRestartAnswer ContinuityRestartAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ContinuityRestartAnswer a;
    // A refusal parses just like a success: `ok` is then false, and `code` and `error` hold
    // whatever the server sent.
    a.ok = r.required<bool>(u"ok");
    a.state = r.optional<QString>(u"state");
    a.waitReason = r.optional<QString>(u"waitReason");
    a.title = r.optional<QString>(u"title");
    a.toVersion = r.optional<QString>(u"toVersion");
    a.code = r.optional<QString>(u"code");
    a.error = r.optional<QString>(u"error");
    return a;
}

} // namespace tolvane
