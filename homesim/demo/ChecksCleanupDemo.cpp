#include "homesim/demo/ChecksCleanupDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

struct ChecksDemoState {
    QJsonObject settings{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("enforcement"), QStringLiteral("block")},
        {QStringLiteral("judgeModel"), QStringLiteral("openai/gpt-5-mini")},
        {QStringLiteral("reviewerModel"), QStringLiteral("anthropic/claude-opus-4")},
        {QStringLiteral("tuningModel"), QStringLiteral("")},
        {QStringLiteral("nightlyBudgetUsd"), 5.0},
        {QStringLiteral("monthlyJudgeBudgetUsd"), 20.0},
        {QStringLiteral("bestOfN"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("ui-cross-platform")},
                                                 {QStringLiteral("n"), 2}}},
    };
};

QJsonObject model(const char* id, const char* name)
{
    return {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("name"), QString::fromLatin1(name)}};
}

QJsonObject catalogue(const QString& role)
{
    const QJsonArray models{model("openai/gpt-5-mini", "GPT-5 mini"), model("openai/gpt-5", "GPT-5"),
                            model("anthropic/claude-sonnet-4", "Claude Sonnet 4"),
                            model("anthropic/claude-opus-4", "Claude Opus 4"), model("google/gemini-2.5-pro", "Gemini 2.5 Pro"),
                            model("deepseek/deepseek-r1", "DeepSeek R1")};
    QJsonArray pinned;
    if (role == QLatin1String("judge")) pinned = {QStringLiteral("openai/gpt-5-mini")};
    else if (role == QLatin1String("reviewer")) pinned = {QStringLiteral("anthropic/claude-opus-4"), QStringLiteral("openai/gpt-5")};
    else pinned = {QStringLiteral("anthropic/claude-sonnet-4")};
    return {{QStringLiteral("pinned"), pinned}, {QStringLiteral("models"), models}};
}

QJsonObject fullSuite()
{
    const QJsonObject report{{QStringLiteral("status"), QStringLiteral("failed")},
                             {QStringLiteral("passed"), 120},
                             {QStringLiteral("failed"), 3},
                             {QStringLiteral("total"), 123},
                             {QStringLiteral("completedAt"), QStringLiteral("2026-12-19T03:12:00Z")}};
    const QJsonObject classes{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 0}, {QStringLiteral("C"), 2}, {QStringLiteral("D"), 0}};
    const QJsonArray backlog{
        QJsonObject{{QStringLiteral("file"), QStringLiteral("tests/api/test_sessions.py")},
                    {QStringLiteral("class"), QStringLiteral("A")},
                    {QStringLiteral("failures"), 1},
                    {QStringLiteral("reason"), QStringLiteral("Time-out waiting for the session list")},
                    {QStringLiteral("tests"), QJsonArray{QStringLiteral("test_list_sessions_paginates")}}},
        QJsonObject{{QStringLiteral("file"), QStringLiteral("tests/ui/test_composer.py")},
                    {QStringLiteral("class"), QStringLiteral("C")},
                    {QStringLiteral("tests"), QJsonArray{QStringLiteral("test_paste_image"), QStringLiteral("test_drop_file")}}},
    };
    return {{QStringLiteral("report"), report},
            {QStringLiteral("triage"), QJsonObject{{QStringLiteral("classes"), classes}, {QStringLiteral("backlog"), backlog}}}};
}

// The clean-up registry: helpers by identity, the review queue's identities
// and the legacy rows (listed, never deleted by an apply).
struct CleanupDemoState {
    QJsonObject policy;
    QList<QJsonObject> registry;
    QStringList reviewQueue;
    QJsonArray legacy;
    int generation = 0;
    int receipts = 0;
};

QString cleanupIdentity(const QJsonObject& row)
{
    return row.value(QStringLiteral("machine")).toString() + QLatin1Char(':') + row.value(QStringLiteral("cli")).toString() +
           QLatin1Char(':') + row.value(QStringLiteral("id")).toString();
}

std::shared_ptr<CleanupDemoState> cleanupDemoState()
{
    const QJsonObject fixture = DemoFleet::fixture(QStringLiteral("checks-cleanup/cleanup-registry"));
    auto state = std::make_shared<CleanupDemoState>();
    state->policy = fixture.value(QStringLiteral("policy")).toObject();
    for (const QJsonValue& row : fixture.value(QStringLiteral("registry")).toArray()) state->registry.append(row.toObject());
    for (const QJsonValue& id : fixture.value(QStringLiteral("reviewQueue")).toArray()) state->reviewQueue.append(id.toString());
    state->legacy = fixture.value(QStringLiteral("legacy")).toArray();
    return state;
}

/// A digest of what the preview showed: the registry's identities and flags at this generation.
QString cleanupDigest(const CleanupDemoState& state)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(state.generation));
    for (const QJsonObject& row : state.registry) {
        hash.addData(cleanupIdentity(row).toUtf8());
        hash.addData(row.value(QStringLiteral("keep")).toBool() ? "k" : "-");
        hash.addData(row.value(QStringLiteral("eligible")).toBool() ? "e" : "-");
    }
    return QString::fromLatin1(hash.result().toHex());
}

QJsonObject cleanupPreview(const CleanupDemoState& state)
{
    QJsonArray registry;
    for (const QJsonObject& row : state.registry) registry.append(row);
    QJsonArray review;
    for (const QString& id : state.reviewQueue)
        for (const QJsonObject& row : state.registry)
            if (cleanupIdentity(row) == id) review.append(row);
    return {{QStringLiteral("approvalDigest"), cleanupDigest(state)},
            {QStringLiteral("generatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {QStringLiteral("registry"), registry},
            {QStringLiteral("reviewQueue"), review},
            {QStringLiteral("legacy"), QJsonObject{{QStringLiteral("sessions"), state.legacy}}}};
}

QJsonObject* cleanupRow(CleanupDemoState& state, const QJsonObject& body)
{
    const QString id = cleanupIdentity(body);
    for (QJsonObject& row : state.registry)
        if (cleanupIdentity(row) == id) return &row;
    return nullptr;
}

SimResponse cleanupPolicyAnswer(const CleanupDemoState& state)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("policy"), state.policy}});
}

SimResponse saveCleanupPolicy(CleanupDemoState& state, const SimRequest& request)
{
    const QJsonValue body = request.json();
    if (!body.isObject()) return SimResponse::error(400, QStringLiteral("Expected a policy object"));
    const QJsonObject patch = body.toObject();
    for (const char* key : {"autoApply", "showAutomation"}) {
        const QJsonValue v = patch.value(QLatin1String(key));
        if (v.isUndefined()) continue;
        if (!v.isBool()) return SimResponse::error(400, QStringLiteral("Expected true or false in \"%1\"").arg(QLatin1String(key)));
        state.policy.insert(QLatin1String(key), v);
    }
    for (const char* key : {"retentionDays", "parentGoneHours"}) {
        const QJsonValue v = patch.value(QLatin1String(key));
        if (v.isUndefined()) continue;
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 3650 || v.toDouble() != double(v.toInteger()))
            return SimResponse::error(400, QStringLiteral("Expected a whole number from 0 to 3650 in \"%1\"").arg(QLatin1String(key)));
        state.policy.insert(QLatin1String(key), v.toInteger());
    }
    // Automatic clean-up stays off until the owner has approved a first clean-up.
    if (!state.policy.contains(QStringLiteral("firstApplyApprovedAt"))) state.policy.insert(QStringLiteral("autoApply"), false);
    return cleanupPolicyAnswer(state);
}

SimResponse keepCleanupRow(CleanupDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    QJsonObject* row = cleanupRow(state, body);
    if (!row) return SimResponse::error(404, QStringLiteral("No such helper."));
    const bool keep = body.value(QStringLiteral("keep")).toBool(true);
    row->insert(QStringLiteral("keep"), keep);
    if (keep) {
        row->insert(QStringLiteral("eligible"), false);
        row->insert(QStringLiteral("reason"), QStringLiteral("Kept by you."));
    }
    ++state.generation;
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
}

SimResponse deleteCleanupRow(CleanupDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    QJsonObject* row = cleanupRow(state, body);
    if (!row) return SimResponse::error(404, QStringLiteral("No such saved conversation."));
    if (row->value(QStringLiteral("live")).toBool()) return SimResponse::error(409, QStringLiteral("The helper is still running."));
    if (row->value(QStringLiteral("providerDelete")).toString() != QLatin1String("supported"))
        return SimResponse::error(409, QStringLiteral("This CLI cannot delete its saved conversations."));
    const QString id = cleanupIdentity(*row);
    state.registry.removeIf([&id](const QJsonObject& r) { return cleanupIdentity(r) == id; });
    state.reviewQueue.removeAll(id);
    ++state.generation;
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("backup"), QStringLiteral("backup-") + body.value(QStringLiteral("id")).toString()}});
}

SimResponse applyCleanup(CleanupDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const QJsonValue digest = body.value(QStringLiteral("approvalDigest"));
    const QJsonValue ids = body.value(QStringLiteral("ids"));
    if (!digest.isString() || !ids.isArray()) return SimResponse::error(400, QStringLiteral("Expected \"approvalDigest\" and \"ids\""));
    if (digest.toString() != cleanupDigest(state))
        return SimResponse::error(409, QStringLiteral("The preview changed. Preview again before approving."));
    QStringList chosen;
    for (const QJsonValue& id : ids.toArray()) chosen.append(id.toString());
    QJsonArray deleted, skipped;
    for (const QString& id : chosen) {
        bool found = false;
        for (const QJsonObject& row : state.registry)
            if (cleanupIdentity(row) == id) {
                found = true;
                const bool removable = row.value(QStringLiteral("eligible")).toBool() && !row.value(QStringLiteral("keep")).toBool() &&
                                       !row.value(QStringLiteral("live")).toBool();
                (removable ? deleted : skipped).append(id);
            }
        if (!found) skipped.append(id);
    }
    for (const QJsonValue& id : deleted) {
        state.registry.removeIf([&id](const QJsonObject& r) { return cleanupIdentity(r) == id.toString(); });
        state.reviewQueue.removeAll(id.toString());
    }
    if (!state.policy.contains(QStringLiteral("firstApplyApprovedAt")))
        state.policy.insert(QStringLiteral("firstApplyApprovedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    ++state.generation;
    const QString receipt = QStringLiteral("cleanup-%1").arg(++state.receipts, 4, 10, QLatin1Char('0'));
    return SimResponse::json(QJsonObject{
        {QStringLiteral("receipt"),
         QJsonObject{{QStringLiteral("deleted"), deleted}, {QStringLiteral("skipped"), skipped}, {QStringLiteral("receipt"), receipt}}}});
}

void installCleanupRoutes(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = cleanupDemoState();
    server.route("GET", QStringLiteral("/api/home/cleanup-policy"),
                 signedIn([state](const SimRequest&) { return cleanupPolicyAnswer(*state); }));
    server.route("PUT", QStringLiteral("/api/home/cleanup-policy"),
                 signedIn([state](const SimRequest& r) { return saveCleanupPolicy(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/agents/cleanup-preview"),
                 signedIn([state](const SimRequest&) { return SimResponse::json(cleanupPreview(*state)); }));
    server.route("POST", QStringLiteral("/api/home/agents/keep"), signedIn([state](const SimRequest& r) { return keepCleanupRow(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/supervisor/orchestration-cleanup-apply"),
                 signedIn([state](const SimRequest& r) { return applyCleanup(*state, r); }));
    // The rail's delete ("stopFirst": true) keeps its own handler; the review
    // queue's body names a helper of the registry.
    const HomeServer::Handler railDelete = server.handler("POST", QStringLiteral("/api/home/delete-saved"));
    const HomeServer::Handler cleanupDelete =
        signedIn([state](const SimRequest& request) { return deleteCleanupRow(*state, request); });
    server.route("POST", QStringLiteral("/api/home/delete-saved"), [railDelete, cleanupDelete](const SimRequest& r) {
        if (railDelete && r.json().toObject().contains(QStringLiteral("stopFirst"))) return railDelete(r);
        return cleanupDelete(r);
    });
}

} // namespace

void installChecksCleanupDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    installCleanupRoutes(server, signedIn);
    auto state = std::make_shared<ChecksDemoState>();
    server.route("GET", QStringLiteral("/api/verify/settings"), signedIn([state](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("settings"), state->settings}});
    }));
    server.route("PUT", QStringLiteral("/api/verify/settings"), signedIn([state](const SimRequest& request) {
        const QJsonValue body = request.json();
        if (!body.isObject()) return SimResponse::error(400, QStringLiteral("Expected a settings object"));
        const QJsonObject incoming = body.toObject();
        for (auto it = state->settings.begin(); it != state->settings.end(); ++it) {
            const QJsonValue v = incoming.value(it.key());
            if (!v.isUndefined() && v.type() == it.value().type()) *it = v;
        }
        return SimResponse::json(QJsonObject{{QStringLiteral("settings"), state->settings}});
    }));
    server.route("GET", QStringLiteral("/api/verify/spend"), signedIn([](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("monthToDateJudgeUsd"), 3.5},
                                             {QStringLiteral("monthlyJudgeBudgetUsd"), 20.0},
                                             {QStringLiteral("tonightTuningUsd"), 1.25},
                                             {QStringLiteral("nightlyBudgetUsd"), 5.0}});
    }));
    server.route("GET", QStringLiteral("/api/verify/full-suite"), signedIn([](const SimRequest&) {
        return SimResponse::json(fullSuite());
    }));
    server.route("GET", QStringLiteral("/api/verify/models"), signedIn([](const SimRequest& request) {
        const QString role = request.queryValue(QStringLiteral("role"));
        if (role != QLatin1String("judge") && role != QLatin1String("reviewer") && role != QLatin1String("tuning"))
            return SimResponse::error(400, QStringLiteral("Unknown role"));
        return SimResponse::json(catalogue(role));
    }));
}

} // namespace tolvane::homesim
