/*
 * Sets up the surroundings that the remote-terminal fixtures run in and puts them back afterwards.
 * Much of it is process-wide state, changed through the environment and static setters, so two
 * rigs must not be live at once. A derived fixture calls this SetUp first, because the ports and
 * files have to be in place before the code under test looks them up. Tests can rewrite the token
 * or the endpoints midway with the write helpers; a token already read stays memoised until it is
 * forgotten.
 */
#pragma once
// What the remote-terminal tests share: a launcher folder of their own with
// the endpoints file and the listener token, a private tmux server (TMUX_TMPDIR
// in a temporary folder), the session-listener and ttyd stand-ins on loopback
// ports, and a signed-in desktop (in-memory keychain, a test cookie).

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/TmuxCommands.h"
#include "homesim/demo/RemoteTerminalsDemo.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace tolvane::test {

class RemoteTerminalsRig : public ::testing::Test {
protected:
    static constexpr const char* kBasic = "ZGVtbzpzZWNyZXQ="; // demo:secret
    static constexpr const char* kTtydToken = "T";
    static constexpr const char* kListenerToken = "listener-token-1";

    void SetUp() override
    {
        ASSERT_TRUE(launchers.isValid());
        ASSERT_TRUE(tmuxDir.isValid());
        // Has to be read before the next line overwrites it, since TearDown restores this value.
        previousTmux = qgetenv("TMUX_TMPDIR");
        qputenv("TMUX_TMPDIR", tmuxDir.path().toLocal8Bit());
        RemoteLaunchers::setFolder(launchers.path());
        KeychainBacking::setSystem(std::make_shared<KeychainMemoryBacking>());
        Preferences prefs;
        prefs.remove(FleetAPI::signedOutKey);
        FleetAPI::storeSession("terminal-cookie", /*remember=*/false);
        // Drops a token memoised by an earlier test, so that this folder's file is read.
        FleetAPI::forgetListenerToken();

        listener = std::make_unique<homesim::SessionListenerSim>(kListenerToken);
        ASSERT_TRUE(listener->listen());
        RemoteLaunchers::setListenerPort(listener->port());
        ttyd = std::make_unique<homesim::TtydPeerSim>(kBasic, kTtydToken);
        ASSERT_TRUE(ttyd->listen());
        writeToken(kListenerToken);
        writeEndpoints(QJsonObject{
            {"mac", QJsonObject{{"host", "127.0.0.1"}, {"port", 1}, {"basic", kBasic}}},
            {"studio", QJsonObject{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", kBasic}}},
        });
    }
    void TearDown() override
    {
        // Must run while TMUX_TMPDIR still names the private folder. After the restore below, the
        // same command would end the user's own tmux server.
        if (tmuxAvailable()) tmux({"kill-server"});
        listener.reset();
        ttyd.reset();
        FleetAPI::forgetListenerToken();
        SessionCookieCache::write(std::nullopt);
        Preferences prefs;
        prefs.remove(FleetAPI::signedOutKey);
        KeychainBacking::setSystem(nullptr);
        RemoteLaunchers::setFolder(std::nullopt);
        RemoteLaunchers::setListenerPort(std::nullopt);
        // qgetenv gives an empty value for an unset variable too, so empty is restored as unset.
        if (previousTmux.isEmpty()) qunsetenv("TMUX_TMPDIR");
        else qputenv("TMUX_TMPDIR", previousTmux);
    }

    static bool tmuxAvailable() { return !QStandardPaths::findExecutable("tmux").isEmpty(); }
    CommandResult tmux(const QStringList& arguments) { return TmuxCommands::run(TmuxCommands::tmuxProgram(), arguments); }
    void newTmuxSession(const QString& name)
    {
        // Detached sessions have no terminal to take a size from, hence the explicit 80 by 24. The
        // cat process keeps the session alive and echoes what is typed.
        const CommandResult made = tmux({"new-session", "-d", "-s", name, "-x", "80", "-y", "24", "cat"});
        ASSERT_EQ(made.status, 0) << made.standardError.toStdString();
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(launchers.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void writeEndpoints(const QJsonObject& object) { writeFile("fleet-terminals.json", QJsonDocument(object).toJson()); }
    void writeToken(const QByteArray& token) { writeFile("trigger-token.txt", token + "\n"); }

    QTemporaryDir launchers;
    // Unix socket paths are limited to roughly 100 bytes, and tmux puts its socket below this
    // folder, so the path is kept short.
    QTemporaryDir tmuxDir{QStringLiteral("/tmp/tvr-XXXXXX")};
    QByteArray previousTmux;
    std::unique_ptr<homesim::SessionListenerSim> listener;
    std::unique_ptr<homesim::TtydPeerSim> ttyd;
};

} // namespace tolvane::test
