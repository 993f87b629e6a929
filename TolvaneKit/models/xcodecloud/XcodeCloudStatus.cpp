/*
 * Decodes the server's Xcode Cloud status and the reply to a fill request, and answers simple
 * questions about the result. Decoding runs from the top down: the status walks its app list, each
 * app decodes its steps, repo, run and build, and every level passes its key path on so that an
 * error can name the exact spot. Most fields stay unset when absent, and stepState and notice turn
 * those gaps into one plain answer for callers.
 */
#include "TolvaneKit/models/xcodecloud/XcodeCloudStatus.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

XcodeCloudStep XcodeCloudStep::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"state"), r.optional<QString>(u"detail")};
}

XcodeCloudApp::Repo XcodeCloudApp::Repo::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"owner"), r.optional<QString>(u"name")};
}

XcodeCloudApp::Run XcodeCloudApp::Run::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<qint64>(u"number"), r.optional<QString>(u"completionStatus"), r.optional<QString>(u"executionProgress")};
}

XcodeCloudApp::Build XcodeCloudApp::Build::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"version"), r.optional<QString>(u"processingState")};
}

int XcodeCloudApp::completed() const
{
    // Absent steps and steps with none done both give 0, so the result alone cannot tell them
    // apart.
    if (!steps) return 0;
    int done = 0;
    for (const XcodeCloudStep& step : *steps) done += step.state == QStringLiteral("done");
    return done;
}

std::optional<QString> XcodeCloudApp::stepState(const QString& key) const
{
    // Three gaps end in the same empty result: no steps, no such key, and a step without a state.
    // The end test must come before the iterator is read.
    if (!steps) return std::nullopt;
    const auto found = steps->constFind(key);
    return found == steps->constEnd() ? std::nullopt : found->state;
}

XcodeCloudApp XcodeCloudApp::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    XcodeCloudApp app;
    // The one key an app cannot do without, as it also serves as the app's id.
    app.bundleId = r.required<QString>(u"bundleId");
    app.name = r.optional<QString>(u"name");
    // Step names are data rather than fixed keys, so the object is walked entry by entry and
    // unknown steps are kept. Each entry gets a path ending in its own key. An empty object still
    // sets the field, to an empty map, which differs from leaving it unset when two apps are
    // compared.
    if (r.has(u"steps")) {
        const QString stepsPath = r.pathOf(u"steps");
        const json::ObjectReader steps(r.raw(u"steps"), stepsPath);
        QMap<QString, XcodeCloudStep> out;
        for (auto it = steps.object().constBegin(); it != steps.object().constEnd(); ++it)
            out.insert(it.key(), XcodeCloudStep::fromJson(it.value(), json::keyPath(stepsPath, it.key())));
        app.steps = std::move(out);
    }
    // The test keeps Repo::fromJson from running on an absent key, so the field stays unset
    // instead of holding a record with nothing in it. The run and the build below follow the same
    // pattern.
    if (r.has(u"repo")) app.repo = Repo::fromJson(r.raw(u"repo"), r.pathOf(u"repo"));
    app.containerFilePath = r.optional<QString>(u"containerFilePath");
    app.scheme = r.optional<QString>(u"scheme");
    app.kitBranch = r.optional<QString>(u"kitBranch");
    app.notes = r.optional<QString>(u"notes");
    app.error = r.optional<QString>(u"error");
    if (r.has(u"latestRun")) app.latestRun = Run::fromJson(r.raw(u"latestRun"), r.pathOf(u"latestRun"));
    if (r.has(u"latestBuild")) app.latestBuild = Build::fromJson(r.raw(u"latestBuild"), r.pathOf(u"latestBuild"));
    app.signingNote = r.optional<QString>(u"signingNote");
    return app;
}

XcodeCloudStatus::Refresh XcodeCloudStatus::Refresh::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // The refresh object as a whole may be absent, but once it is there it has to say whether it
    // is running.
    return {r.required<bool>(u"running")};
}

XcodeCloudStatus XcodeCloudStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    XcodeCloudStatus status;
    const QString appsPath = r.pathOf(u"apps");
    const QJsonValue apps = r.raw(u"apps");
    // The list is checked by hand to give a missing key and a wrong type separate messages. An
    // empty list passes both tests and gives a status without apps.
    if (apps.isUndefined()) throw JsonError(appsPath, QStringLiteral("missing"));
    if (!apps.isArray()) throw JsonError(appsPath, QStringLiteral("expected a list"));
    const QJsonArray list = apps.toArray();
    // The index goes into the path, so a fault in the third app is reported under index 2. An
    // exception from one app leaves this function, and no partial list is returned.
    for (qsizetype i = 0; i < list.size(); ++i)
        status.apps.append(XcodeCloudApp::fromJson(list.at(i), json::indexPath(appsPath, i)));
    status.canWrite = r.optional<bool>(u"canWrite");
    status.checkedAt = r.optional<QString>(u"checkedAt");
    if (r.has(u"refresh")) status.refresh = Refresh::fromJson(r.raw(u"refresh"), r.pathOf(u"refresh"));
    return status;
}

QString XcodeCloudFillReply::notice() const
{
    QString text = QStringLiteral("Workflow ") + workflowId.value_or(QString()) + QStringLiteral(" saved");
    if (buildNumber) text += QStringLiteral(" · Build number: ") + QString::number(*buildNumber);
    // The run id, not the number, decides whether a run counts as started: number 12 without an id
    // still gives "no run started yet", and an id without a number gives "run #0 started".
    // runError plays no part in this text.
    if (runId) text += QStringLiteral(" · run #") + QString::number(number.value_or(0)) + QStringLiteral(" started");
    else text += QStringLiteral(" · no run started yet");
    return text;
}

XcodeCloudFillReply XcodeCloudFillReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position, so the reads must keep the order of the declared fields; number and
    // buildNumber share a type and could be swapped without a compile error.
    return {r.optional<QString>(u"workflowId"), r.optional<QString>(u"runId"), r.optional<qint64>(u"number"),
            r.optional<qint64>(u"buildNumber"), r.optional<QString>(u"runError")};
}

} // namespace tolvane
