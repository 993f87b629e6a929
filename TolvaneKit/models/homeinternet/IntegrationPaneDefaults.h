#pragma once
// The fixed tables and starting state of the "Other apps" and "Xcode Cloud"
// panes: the permissions an app connected to the hosted MCP endpoint can be
// given, and the six setup steps of an app's Xcode Cloud workflow. Constant
// data, the same for every pane.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::IntegrationPaneDefaults {

/// One permission: the scope identifier, its title and a one-line description.
struct ScopeOption {
    QString scope;
    QString title;
    QString description;
    friend bool operator==(const ScopeOption&, const ScopeOption&) = default;
};

/// One setup step: its key in an app's steps, its title and a description.
struct StepName {
    QString key;
    QString title;
    QString description;
    friend bool operator==(const StepName&, const StepName&) = default;
};

/// "tolvane.sessions.read" Read, ".write" Write, ".mutate" Control.
const QList<ScopeOption>& scopeOptions();
/// App record, Product, Workflow, Build number, First run, Build VALID.
const QList<StepName>& stepNames();

/// The "Other apps" pane before anything happens.
struct OtherAppsStart {
    std::optional<QString> confirmingRemoval;
    std::optional<std::pair<QString, QString>> confirmingScope;
    std::optional<QString> reconnectingID;
    bool copied = false;
    QList<ScopeOption> scopeOptions = IntegrationPaneDefaults::scopeOptions();
    /// "Copied" once copied, else "Copy connection URL".
    QString copyButtonTitle() const;
};

/// The "Xcode Cloud" pane before anything happens: no row copied.
struct XcodeCloudStart {
    QString copied;
    QList<StepName> stepNames = IntegrationPaneDefaults::stepNames();
    /// "Copied" for the row copied last, else "Copy".
    QString copyButtonTitle(const QString& rowLabel) const;
};

/// The published state of the Xcode Cloud store before its first load.
struct XcodeCloudStoreStart {
    bool hasStatus = false;
    bool loading = false;
    bool refreshRunning = false;
    std::optional<QString> busyBundleID;
    std::optional<QString> error;
    std::optional<QString> notice;
};

/// The step's symbol: "checkmark.circle.fill" for "done", "circle" for
/// "todo", "questionmark.circle" for any other state or a missing step.
QString stepSymbol(const std::optional<QString>& state);

} // namespace tolvane::IntegrationPaneDefaults
