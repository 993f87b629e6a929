#pragma once
// The notification settings routes of the home server, one request each:
// the settings document (GET, PUT a patch), the status, the test message,
// the unmute of one session and the Telegram assistant's mute (GET, PUT).
// A failure of the request itself (no connection, a non-2xx status, an
// answer that does not decode) goes up as the client's `APIError`; an answer
// that decodes but fails its check throws `NotificationSettingsError` with
// the server's "error" text, else the operation's fixed sentence. A document
// counts only together with "ok": true. The settings and status answers are
// read straight from the reply's bytes (`fromBytes`).

#include "TolvaneKit/models/notify/DozozazivizMute.h"
#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"
#include "TolvaneKit/models/notify/NotifyTest.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace tolvane {

class NotificationSettingsError : public std::runtime_error {
public:
    explicit NotificationSettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
    /// The sentence shown to the owner: `message` itself.
    QString errorDescription() const { return m_message; }

private:
    QString m_message;
};

namespace NotificationSettingsTexts {
inline constexpr const char* couldNotLoad = "Notifications could not load.";
inline constexpr const char* saveFailed = "Save failed.";
inline constexpr const char* unmuteFailed = "Unmute failed.";
inline constexpr const char* muteCouldNotLoad = "Dozozaziviz mute could not load.";
inline constexpr const char* muteCouldNotChange = "Could not change the mute.";
} // namespace NotificationSettingsTexts

class NotificationSettingsAPI {
public:
    explicit NotificationSettingsAPI(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    QCoro::Task<NotifySettings> load() const;
    QCoro::Task<NotifySettings> save(NotifySettingsPatch patch) const;
    /// Accepted when "ok" is true or absent.
    QCoro::Task<NotifyStatus> status() const;
    /// The answer as decoded, unchecked (the caller reads ok, results, error).
    QCoro::Task<NotifyTestResponse> sendTest() const;
    /// Sends only the mute's machine, CLI and id.
    QCoro::Task<NotifySettings> unmute(NotifyMute mute) const;
    QCoro::Task<DozozazivizMute> dozozazivizMute() const;
    QCoro::Task<DozozazivizMute> setDozozazivizMute(DozozazivizMuteRequest request) const;

    // The answer checks, for callers that hold a decoded answer (moved out
    // of it: the documents are large).
    static NotifySettings checked(NotifySettingsResponse answer, const char* fixedText);
    static NotifyStatus checked(NotifyStatus answer);
    static DozozazivizMute checked(DozozazivizMuteResponse answer, const char* fixedText);

private:
    APIClient m_client;
};

} // namespace tolvane
