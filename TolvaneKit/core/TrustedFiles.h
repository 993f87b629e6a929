#pragma once
// Files the owner writes that name hosts or hold credentials (the terminal
// endpoints file, the listener token) are read only when nobody else could
// have written them, the way ssh treats its own files: a regular file, not a
// symbolic link, owned by this user, not writable by group or others, in a
// folder owned by this user (or root) that group and others cannot write.
// The checks run on the opened file itself, so a file swapped in between the
// check and the read is never the one read.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <stdexcept>

namespace tolvane::TrustedFiles {

/// Larger files are refused (endpoint and token files are a few hundred bytes).
inline constexpr qint64 kMaxBytes = 1024 * 1024;

/// A file that failed the checks.
class Refused : public std::runtime_error {
public:
    Refused(QString path, QString reason);
    const QString& path() const { return m_path; }
    /// "it is a symbolic link", "it is writable by group or others", ...
    const QString& reason() const { return m_reason; }
    /// "Refused /home/me/remote-launchers/fleet-terminals.json: it is writable by group or others."
    QString notice() const;

private:
    QString m_path;
    QString m_reason;
};

/// The bytes of `path` when it passes the checks. None, with `error` set to
/// the system's reason, when it cannot be opened (it does not exist, say).
/// Throws Refused when it exists but fails a check; the first refusal of a
/// path for a reason is logged once (the path and the reason, never content).
std::optional<QByteArray> read(const QString& path, QString* error = nullptr);

} // namespace tolvane::TrustedFiles
