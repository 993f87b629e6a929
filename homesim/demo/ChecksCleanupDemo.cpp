#include "homesim/demo/ChecksCleanupDemo.h"

#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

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

} // namespace

void installChecksCleanupDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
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
