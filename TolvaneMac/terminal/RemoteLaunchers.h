#pragma once
// Where this computer's launcher files live and which port its session
// listener answers on. The folder is "~/remote-launchers" (it holds
// "fleet-terminals.json" and "trigger-token.txt"); tests and the demo profile
// point it elsewhere with `setFolder` or the environment variable
// TOLVANE_REMOTE_LAUNCHERS, and the port with `setListenerPort` or
// TOLVANE_LISTENER_PORT.

#include <QtCore/QString>

#include <optional>

namespace tolvane::RemoteLaunchers {

inline constexpr int defaultListenerPort = 47291;

/// The folder: the override, else $TOLVANE_REMOTE_LAUNCHERS, else the home
/// folder + "/remote-launchers".
QString folder();
/// Overrides the folder (none: back to the default). Thread-safe.
void setFolder(std::optional<QString> folder);
QString endpointsPath();
QString listenerTokenPath();

/// 47291 unless overridden (`setListenerPort`, else $TOLVANE_LISTENER_PORT
/// when it holds a port number).
int listenerPort();
void setListenerPort(std::optional<int> port);

} // namespace tolvane::RemoteLaunchers
