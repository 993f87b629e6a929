#pragma once
// The client of the home server's skills routes: list, preview a link,
// install a preview, check for an update, update, turn on or off, remove.
//
// Every request starts from the API client's authorised request for the
// route with "GET" (which picks the route's time-out), then takes its real
// method; a non-GET carries "Origin", a body carries "Content-Type". Each is
// sent once on the URL session given here: no joining of equal reads, no
// silent retry. Every failed exchange comes out as a `SkillsAPIError` (a
// sentence for the owner and an optional code); a request that cannot be
// built passes the API client's own error on. A plain value.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/skills/Skill.h"
#include "TolvaneKit/networking/APIClient.h"

#include <optional>
#include <stdexcept>

namespace tolvane {

class URLSession;

class SkillsAPIError : public std::runtime_error {
public:
    explicit SkillsAPIError(QString message, std::optional<QString> code = std::nullopt);

    const QString& message() const { return m_message; }
    const std::optional<QString>& code() const { return m_code; }

    friend bool operator==(const SkillsAPIError& a, const SkillsAPIError& b)
    {
        return a.m_message == b.m_message && a.m_code == b.m_code;
    }

private:
    QString m_message;
    std::optional<QString> m_code;
};

class SkillsAPI {
public:
    SkillsAPI(APIClient client, URLSession* session);

    const APIClient& client() const { return m_client; }
    URLSession* session() const { return m_session; }

    QCoro::Task<QList<Skill>> list(CancellationToken token = CancellationToken::none()) const;
    /// The previewed skill, with the answer's outer "previewId" when it has one.
    QCoro::Task<SkillPreview> preview(QString url, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<Skill>> install(QString previewId, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SkillUpdateCheck> checkUpdate(QString name, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<Skill>> update(QString name, CancellationToken token = CancellationToken::none()) const;
    /// The answer's "enabled", else `enabled`.
    QCoro::Task<bool> setEnabled(QString name, bool enabled, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> remove(QString name, CancellationToken token = CancellationToken::none()) const;

    /// {"name": name, "enabled": enabled} in that order.
    static QByteArray enableBody(const QString& name, bool enabled);

    /// The one request routine: sends and reads the answer; returns the
    /// body's JSON value, which the caller decodes.
    static QCoro::Task<QJsonValue> call(SkillsAPI api, Endpoint endpoint, QString method, std::optional<QByteArray> body,
                                        CancellationToken token);

private:
    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
