#pragma once
// The demo fleet that tolvane-homesim serves: a home server with a few
// machines and sessions behind a sign-in. Each subsystem adds its routes in
// install(), so a newcomer can run the desktop app against it.

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace tolvane::homesim {

class HomeServer;
struct SimRequest;

class DemoFleet {
public:
    /// The sign-in password when neither --password nor the environment
    /// variable below gives one. A demo value, printed by --help.
    static constexpr const char* kDefaultDemoPassword = "tolvane-demo";
    static constexpr const char* kPasswordEnvironmentVariable = "TOLVANE_HOMESIM_PASSWORD";
    static constexpr const char* kCookieName = "cli_session";

    explicit DemoFleet(QString password);
    ~DemoFleet();
    DemoFleet(const DemoFleet&) = delete;
    DemoFleet& operator=(const DemoFleet&) = delete;

    /// Installs every demo route on `server`. The routes keep their own share
    /// of the fleet's state, so they stay valid after this object is gone.
    void install(HomeServer& server) const;

    /// Whether `cookieValue` is a session this fleet handed out and has not
    /// revoked.
    bool isSignedIn(const QByteArray& cookieValue) const;

    /// A fixture compiled in as a resource (":/homesim/fixtures/<name>.json").
    /// Throws std::runtime_error when it is missing or not a JSON object.
    static QJsonObject fixture(const QString& name);
    /// The bytes of a fixture file ("cli-icons/crush.png"); throws when missing.
    static QByteArray fixtureFile(const QString& path);

    /// The tmux names ("<cli>-<session id>") of the fleet's live sessions on
    /// the machine its registry marks as this computer, in list order: the
    /// sessions a demo run starts in tmux so that their rows open terminals.
    static QStringList localTmuxNames();

    /// The value of the "cli_session" cookie in a request's Cookie header;
    /// empty when there is none.
    static QByteArray sessionCookie(const SimRequest& request);
    /// True when the request has no "Origin" header, or one that names the
    /// origin it was sent to ("http://" and its "Host").
    static bool isSameOriginOrAbsent(const SimRequest& request);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tolvane::homesim
