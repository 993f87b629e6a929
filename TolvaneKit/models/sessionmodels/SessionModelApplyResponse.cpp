/*
 * Reads one model-switch job leniently and classifies its state text. The three predicates look at
 * `state` alone, not at `ok` or `error`. A missing or unknown state answers false to all three, so
 * a job that is not settled is not necessarily running.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelApplyResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

namespace {

std::optional<QString> applyAnswerText(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<QString>>(key, std::nullopt);
}

} // namespace

SessionModelApplyResponse SessionModelApplyResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionModelApplyResponse job;
    job.ok = r.value<bool>(u"ok", false);
    // Handled apart from the other texts: a mode that is not text leaves the field empty, while an
    // unknown text sets it to none. A missing mode and the mode none thus stay distinct.
    if (const QJsonValue mode = r.raw(u"mode"); mode.isString()) job.mode = SessionModelModes::modelMode(mode.toString());
    job.sent = applyAnswerText(r, u"sent");
    job.error = applyAnswerText(r, u"error");
    job.code = applyAnswerText(r, u"code");
    job.switchId = applyAnswerText(r, u"switchId");
    job.state = applyAnswerText(r, u"state");
    job.model = applyAnswerText(r, u"model");
    job.effortLevel = applyAnswerText(r, u"effort");
    job.previous = r.tolerant<std::optional<SessionModelRef>>(u"previous", std::nullopt);
    job.current = r.tolerant<std::optional<SessionModelRef>>(u"current", std::nullopt);
    job.currentEffort = applyAnswerText(r, u"currentEffort");
    return job;
}

bool SessionModelApplyResponse::isSettled() const
{
    // A failed job is settled too, so success has to be asked of isConfirmed.
    return state && (*state == u"confirmed" || *state == u"failed");
}

bool SessionModelApplyResponse::isConfirmed() const
{
    return state && *state == u"confirmed";
}

bool SessionModelApplyResponse::isRunning() const
{
    return state && (*state == u"queued" || *state == u"switching" || *state == u"choose");
}

} // namespace tolvane
