/*
 * Works out the launcher folder, two file paths inside it and the listener port. Folder and port
 * are each looked up in the same order: a value set in this process, then an environment variable,
 * then a default. Nothing is cached, so a change applies from the next call.
 */
#include "TolvaneMac/terminal/RemoteLaunchers.h"

#include <QtCore/QDir>

#include <mutex>

namespace tolvane::RemoteLaunchers {

namespace {

struct RemoteLaunchersOverrides {
    std::mutex lock;
    std::optional<QString> folder;
    std::optional<int> port;
};

// The local static is built on first use, which C++ makes thread-safe; one lock guards both
// values.
RemoteLaunchersOverrides& overrides()
{
    static RemoteLaunchersOverrides o;
    return o;
}

} // namespace

QString folder()
{
    {
        auto& o = overrides();
        std::lock_guard guard(o.lock);
        // The copy is made while the lock is held, so a concurrent `setFolder` cannot change it
        // midway.
        if (o.folder) return *o.folder;
    }
    const QString fromEnvironment = qEnvironmentVariable("TOLVANE_REMOTE_LAUNCHERS");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/remote-launchers");
}

void setFolder(std::optional<QString> folder)
{
    auto& o = overrides();
    std::lock_guard guard(o.lock);
    // Passing nullopt removes the override and brings back the environment variable or default.
    o.folder = std::move(folder);
}

QString endpointsPath()
{
    return folder() + QStringLiteral("/fleet-terminals.json");
}

QString listenerTokenPath()
{
    return folder() + QStringLiteral("/trigger-token.txt");
}

int listenerPort()
{
    {
        auto& o = overrides();
        std::lock_guard guard(o.lock);
        if (o.port) return *o.port;
    }
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("TOLVANE_LISTENER_PORT", &ok);
    // An unset or non-numeric variable leaves `ok` false; 0 or 70000 is out of range. Each falls
    // through to the default.
    if (ok && port > 0 && port <= 65535) return port;
    return defaultListenerPort;
}

void setListenerPort(std::optional<int> port)
{
    auto& o = overrides();
    std::lock_guard guard(o.lock);
    o.port = port;
}

} // namespace tolvane::RemoteLaunchers
