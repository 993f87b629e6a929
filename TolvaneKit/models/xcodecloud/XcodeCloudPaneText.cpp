/*
 * Builds the pane's texts from an already decoded status or app, without changing either or
 * keeping anything between calls. Most of the work is choosing what to say when optional fields
 * are absent, so the order of the tests decides the text. Step states are looked up through
 * XcodeCloudApp::stepState, and the exact word "done" is what counts as finished.
 */
#include "TolvaneKit/models/xcodecloud/XcodeCloudPaneText.h"

#include <QtCore/QStringList>

namespace tolvane::XcodeCloudPaneText {

namespace {

const QString kWaitingForProduct = QStringLiteral("Waiting for App Store Connect to report the product.");

} // namespace

QString accessLine(const std::optional<XcodeCloudStatus>& status)
{
    // canWrite is an optional, so comparing it with true treats absent like false. Write access is
    // tested before checkedAt and therefore needs no check time.
    if (status && status->canWrite == true) return QStringLiteral("Server can fill workflows");
    if (status && status->checkedAt)
        return QStringLiteral("View only — Tolvane can't create workflows (its Apple key has the Developer role)");
    return QStringLiteral("Checking Apple access…");
}

QString summary(const XcodeCloudStatus& status)
{
    int done = 0;
    // Each comparison adds 0 or 1. An app without steps or without this step yields an empty
    // optional, which never equals "done", so it counts in the total only.
    for (const XcodeCloudApp& app : status.apps) done += app.stepState(QStringLiteral("buildValid")) == QStringLiteral("done");
    return QString::number(status.apps.size()) + QStringLiteral(" apps · ") + QString::number(done) + QStringLiteral(" fully set up");
}

QString latestText(const XcodeCloudApp& app)
{
    QStringList parts;
    if (app.latestRun) {
        const XcodeCloudApp::Run& run = *app.latestRun;
        // The completion status goes first and the progress stands in while there is none: run 7
        // with only the progress "RUNNING" reads "Run #7 · RUNNING".
        parts.append(QStringLiteral("Run #") + QString::number(run.number.value_or(0)) + QStringLiteral(" · ")
                     + run.completionStatus.value_or(run.executionProgress.value_or(QStringLiteral("unknown"))));
    }
    if (app.latestBuild) {
        const XcodeCloudApp::Build& build = *app.latestBuild;
        parts.append(QStringLiteral("Build ") + build.version.value_or(QString()) + QStringLiteral(" · ")
                     + build.processingState.value_or(QStringLiteral("unknown")));
    }
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> disabledReason(const XcodeCloudApp& app, const std::optional<XcodeCloudStatus>& status)
{
    if (!app.steps || app.steps->isEmpty()) return kWaitingForProduct;
    // Tested before the product step, so an app with a valid build reports that it is done
    // whatever its product state or the server's access.
    if (app.stepState(QStringLiteral("buildValid")) == QStringLiteral("done"))
        return QStringLiteral("Already done — TestFlight has a valid build.");
    const std::optional<QString> product = app.stepState(QStringLiteral("product"));
    if (!product) return kWaitingForProduct;
    if (*product == QLatin1String("todo")) return QStringLiteral("Create the product in App Store Connect first.");
    if (*product != QLatin1String("done")) return kWaitingForProduct;
    if (status && status->canWrite == true) {
        // Reached only with a finished product and write access; this is the single path that
        // returns no reason and so turns the button on.
        if (app.containerFilePath && app.scheme) return std::nullopt;
        return QStringLiteral("Catalog incomplete. See the notes for the project path or scheme.");
    }
    return QStringLiteral("Install the App Manager key on the server.");
}

QList<std::pair<QString, QString>> copyRows(const XcodeCloudApp& app)
{
    // The repo is tested before its owner is read, because dereferencing an empty optional is
    // undefined behaviour.
    const QString owner = app.repo && app.repo->owner ? *app.repo->owner : QStringLiteral("Drovanix");
    const QString name = app.repo && app.repo->name ? *app.repo->name : QString();
    QList<std::pair<QString, QString>> rows{{QStringLiteral("Repository"), owner + QLatin1Char('/') + name},
                                            {QStringLiteral("Branch"), QStringLiteral("main")}};
    if (app.containerFilePath) rows.append({QStringLiteral("Project"), *app.containerFilePath});
    if (app.scheme) rows.append({QStringLiteral("Scheme"), *app.scheme});
    rows.append({QStringLiteral("Destination"), QStringLiteral("TestFlight Internal")});
    if (app.signingNote) rows.append({QStringLiteral("Signing"), *app.signingNote});
    return rows;
}

std::optional<QString> kitBranchWarning(const XcodeCloudApp& app)
{
    // The comparison is case-sensitive, so "Main" also brings up the warning; an absent branch
    // does not.
    if (!app.kitBranch || *app.kitBranch == QLatin1String("main")) return std::nullopt;
    return QStringLiteral("The Xcode Cloud kit is on branch ") + *app.kitBranch
           + QStringLiteral(". Merge it into main first, or choose that branch.");
}

} // namespace tolvane::XcodeCloudPaneText
