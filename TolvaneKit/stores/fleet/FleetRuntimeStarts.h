#pragma once
// What creates sessions through the fleet store: a new live CLI runtime on a
// machine (its live row shown at once, the start counted for that machine so
// a catalog fetch under way keeps the row), an OpenCode conversation on the
// home server (shown at once), and a live task that hands a new session its
// first prompt (shown by the pass it waits for). Main thread; a plain value
// over one store.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionactions/LiveTask.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class FleetStore;

/// The body of an OpenCode conversation's creation; title and model only when given.
struct FleetOpenCodeCreateBody {
    QString workspace;
    std::optional<QString> title;
    std::optional<QString> model;
    QByteArray toJsonBytes() const;
};

/// Its answer: "ok" and "session" required.
struct FleetOpenCodeCreated {
    bool ok = false;
    OpenCodeSession session;
    static FleetOpenCodeCreated fromJson(const QJsonValue& value, const QString& path);
};

class FleetRuntimeStarts {
public:
    explicit FleetRuntimeStarts(FleetStore* store);

    static QString openCodeRefusal();
    static QString deliveryUnconfirmed();

    /// Refuses a disconnected machine before anything changes; clears the last
    /// launch warning, starts the CLI, records the new warning, counts the
    /// start, puts its live row first and starts a visible pass in the background.
    QCoro::Task<MergedSession> startRuntime(CLIKind cli, MachineID location, QString dir,
                                            std::optional<QString> model = std::nullopt,
                                            std::optional<QString> effort = std::nullopt) const;
    QCoro::Task<OpenCodeSession> createOpenCodeSession(QString workspace, std::optional<QString> title = std::nullopt,
                                                       std::optional<QString> model = std::nullopt) const;
    /// Accepted only when the first prompt was delivered; waits for a pass.
    QCoro::Task<MergedSession> startLiveTask(LiveTaskRequest request) const;

private:
    QPointer<FleetStore> m_store;
};

} // namespace tolvane
