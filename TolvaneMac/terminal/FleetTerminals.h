#pragma once
// The owner's terminal endpoints file ("fleet-terminals.json" in the launcher
// folder): for each machine the host and port of its terminal service and
// the Basic credentials that service expects. The file is read anew at every
// lookup, so an edit takes effect at the next connection attempt; the app
// never writes it. A file others could have written (a symbolic link, another
// owner, group- or world-writable) is refused before it is parsed, and hosts
// are checked before any URL is built from them.

#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace tolvane {

struct TerminalEndpoint {
    QString host;
    int port = 0;
    /// Exactly what follows "Basic " in the Authorization header. Never logged.
    QString basic;
    bool operator==(const TerminalEndpoint&) const = default;
};

namespace FleetTerminals {

class ConfigError : public std::runtime_error {
public:
    enum class Case { unreadable, missingMachine, untrusted };
    static ConfigError unreadable(QString detail) { return ConfigError(Case::unreadable, std::move(detail)); }
    static ConfigError missingMachine(QString name) { return ConfigError(Case::missingMachine, std::move(name)); }
    /// The file failed the ownership and permission checks (core/TrustedFiles.h);
    /// `notice` names it and says why.
    static ConfigError untrusted(QString notice) { return ConfigError(Case::untrusted, std::move(notice)); }

    Case kind() const { return m_case; }
    const QString& payload() const { return m_payload; }
    /// "fleet-terminals.json unreadable: …" / "no terminal endpoint for … in fleet-terminals.json" /
    /// "Refused <path>: it is writable by group or others." and the like.
    QString errorDescription() const;
    friend bool operator==(const ConfigError& a, const ConfigError& b)
    {
        return a.m_case == b.m_case && a.m_payload == b.m_payload;
    }

private:
    ConfigError(Case c, QString payload);
    Case m_case;
    QString m_payload;
};

/// The endpoints file of this run (the launcher folder + "/fleet-terminals.json").
QString configPath();

/// Reads the file at `path` and returns the entry of `machine`. Throws ConfigError.
TerminalEndpoint endpoint(const MachineID& machine, const QString& path);
/// `endpoint` on a worker thread; the file is never read on the main thread.
QCoro::Task<TerminalEndpoint> endpointAsync(MachineID machine, QString path);

/// True for a host name (letters, digits, ".", "-", "_", at most 253
/// characters) or an IP literal (IPv6 optionally in brackets). Anything that
/// could change the URL's meaning ("/", "@", "?", "#", ":", blanks, control
/// characters) is refused.
bool isValidHost(const QString& host);
/// "<scheme>://host:port<path>", or nothing when the host is not valid or
/// the port is outside 1…65535.
std::optional<QUrl> url(const QString& scheme, const QString& host, int port, const QString& path);

} // namespace FleetTerminals
} // namespace tolvane
