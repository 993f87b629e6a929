#pragma once
// The one request that starts or resumes a CLI session on this computer: a
// GET of "/trigger" on the session listener (the host of the "mac" entry of
// the endpoints file, the listener port, "Authorization: Bearer <token>").
// A 2xx answer means the listener accepted; 401 also forgets the memoised
// token so the next request reads the token file again. The token never
// reaches a log line or an error text.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace tolvane {

class URLSession;

class LocalSessionLaunchError : public std::runtime_error {
public:
    enum class Case { http, invalidURL };
    static LocalSessionLaunchError http(int status, QString body);
    static LocalSessionLaunchError invalidURL();
    Case kind() const { return m_case; }
    int status() const { return m_status; }
    /// "The Mac session listener returned HTTP N: body" (or "… HTTP N.") /
    /// "Could not build the local session-listener URL."
    QString errorDescription() const;

private:
    LocalSessionLaunchError(Case c, int status, QString body);
    Case m_case;
    int m_status = 0;
    QString m_body;
};

namespace LocalSessionLaunchClient {

inline constexpr qint64 timeoutMs = 35000;
inline constexpr int keptBodyBytes = 500;

/// "http://host:<listener port>/trigger?action=…&cli=…&id=…[&model=…]"
/// (model only when present and not empty); nothing for a bad host.
std::optional<QUrl> triggerURL(const QString& host, const QString& action, const QString& cli, const QString& id,
                               const std::optional<QString>& model);
/// The body kept for an error: the first 500 bytes as UTF-8, empty when they
/// are not valid UTF-8.
QString keptBody(const QByteArray& body);

/// Throws the token error (FleetError), FleetTerminals::ConfigError,
/// LocalSessionLaunchError or URLError, each unchanged. `session` null: the
/// desktop's network session.
QCoro::Task<void> launch(QString action, QString cli, QString id, std::optional<QString> model,
                         URLSession* session = nullptr);

} // namespace LocalSessionLaunchClient
} // namespace tolvane
