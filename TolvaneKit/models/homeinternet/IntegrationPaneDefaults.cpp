/*
 * Supplies the fixed rows of the two panes and the small texts and symbols that depend on what was
 * copied or how far a step has come. The pane start records copy these tables into their own
 * lists, while the functions here hand out references to one shared table each.
 */
#include "TolvaneKit/models/homeinternet/IntegrationPaneDefaults.h"

namespace tolvane::IntegrationPaneDefaults {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<ScopeOption>& scopeOptions()
{
    static const QList<ScopeOption> table{
        {QStringLiteral("tolvane.sessions.read"), QStringLiteral("Read"), QStringLiteral("List and read sessions")},
        {QStringLiteral("tolvane.sessions.write"), QStringLiteral("Write"), QStringLiteral("Send text to sessions")},
        {QStringLiteral("tolvane.sessions.mutate"), QStringLiteral("Control"),
         QStringLiteral("Start, resume, and hand off sessions automatically")},
    };
    return table;
}

// The list order is the order of the steps for a caller that walks it. `key` must equal the key in
// an app's steps, so rewording a title is harmless but changing a key breaks the lookup.
const QList<StepName>& stepNames()
{
    static const QList<StepName> table{
        {QStringLiteral("appRecord"), QStringLiteral("App record"), QStringLiteral("The app exists in App Store Connect")},
        {QStringLiteral("product"), QStringLiteral("Product"), QStringLiteral("Xcode Cloud is turned on for the app")},
        {QStringLiteral("workflow"), QStringLiteral("Workflow"), QStringLiteral("A workflow archives main and sends it to TestFlight")},
        {QStringLiteral("buildNumber"), QStringLiteral("Build number"), QStringLiteral("Xcode Cloud avoids a build number collision")},
        {QStringLiteral("firstRun"), QStringLiteral("First run"), QStringLiteral("The first build has started")},
        {QStringLiteral("buildValid"), QStringLiteral("Build VALID"), QStringLiteral("TestFlight finished processing a build")},
    };
    return table;
}

QString OtherAppsStart::copyButtonTitle() const
{
    return copied ? QStringLiteral("Copied") : QStringLiteral("Copy connection URL");
}

QString XcodeCloudStart::copyButtonTitle(const QString& rowLabel) const
{
    // An empty `copied` means that no row was copied yet; without the first test a row with an
    // empty label would read "Copied" from the start.
    return !copied.isEmpty() && copied == rowLabel ? QStringLiteral("Copied") : QStringLiteral("Copy");
}

QString stepSymbol(const std::optional<QString>& state)
{
    // A missing state equals neither word and so falls through to the question mark, like an
    // unknown one.
    if (state == QLatin1String("done")) return QStringLiteral("checkmark.circle.fill");
    if (state == QLatin1String("todo")) return QStringLiteral("circle");
    return QStringLiteral("questionmark.circle");
}

} // namespace tolvane::IntegrationPaneDefaults
