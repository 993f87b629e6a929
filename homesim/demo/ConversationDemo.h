#pragma once
// Demo conversations of the chat surface:
//   GET "/api/home/chat/events?machine=&cli=&id=&limit=&cursor="      forward page after a cursor
//   GET "/api/home/chat/events?machine=&cli=&id=&limit=&order=desc&before="  newest page, or the page before
//   GET "/api/home/chat/stream?machine=&cli=&id=&cursor="              server-sent events: "session-event"
//        frames followed by a "cursor" frame, now and whenever the conversation grows
//   GET "/api/home/chat/activity?machine=&cli=&id="                    the session's working state
//   GET "/api/home/session-file?machine=&cli=&id=&path="                 a demo file's bytes (404 when unknown)
//   POST "/api/homesim/conversation/script" {"failReads": n, "status": s, "stallMs": ms, "resetStreams": true,
//        "cutStreams": true} scripts the next history reads and the open streams.
// Conversations come from homesim/fixtures/conversations; one of them is
// generated at start (1,200 events). While the demo runs, the backup session
// "works": a growing reply every few seconds, then idle again.

#include "homesim/SimResponse.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane::homesim {

class HomeServer;
struct SimRequest;

/// The conversations a demo server holds, for tests that drive them.
class ConversationDemoState {
public:
    struct Conversation {
        QString machine;
        QString cli;
        QString id;
        QList<QJsonObject> events;
        QString activity = QStringLiteral("idle");
        QString phrase;
        /// The terminal screen; sent with every page and every cursor frame
        /// that is not a reset while not empty.
        QJsonObject liveOutput;
        /// Sent like `liveOutput` while not empty ({code, message}).
        QJsonObject ownerWarning;
    };

    using SignedIn = std::function<std::function<SimResponse(const SimRequest&)>(std::function<SimResponse(const SimRequest&)>)>;

    ConversationDemoState(HomeServer& server, SignedIn signedIn);
    ~ConversationDemoState();

    /// Installs the routes on the server.
    void install();
    /// Loads the fixture conversations (and generates the long one).
    void loadFixtures();

    static QString key(const QString& machine, const QString& cli, const QString& id);
    /// The machine a conversation is kept under: "mac" is the workstation.
    static QString demoMachine(const QString& machine);
    Conversation& conversation(const QString& machine, const QString& cli, const QString& id);
    bool has(const QString& machine, const QString& cli, const QString& id) const;

    /// Appends (or, for a known id, replaces) events and sends them to open
    /// streams, with a cursor frame that carries the current screen and
    /// warning (no events: only that frame, as after a change of the screen).
    void append(const QString& machine, const QString& cli, const QString& id, const QList<QJsonObject>& events);
    void setActivity(const QString& machine, const QString& cli, const QString& id, const QString& state,
                     const QString& phrase = {});
    /// Sends a reset cursor frame on every open stream of the session.
    void resetStreams(const QString& machine, const QString& cli, const QString& id);
    /// Cuts every open stream without ending it.
    void cutStreams();
    /// The next `count` history reads answer `status` (0: normal).
    void failReads(int count, int status);
    /// Adds (or, with none, removes) a file the session-file route serves.
    void setFile(const QString& path, const std::optional<QByteArray>& bytes);
    /// Every history read waits this long before answering.
    void setReadStallMs(int ms) { m_stallMs = ms; }
    /// One demo "work" step of the backup session (a growing reply), as the ticker does.
    void tick();
    /// Starts the ticker (the demo binary; tests leave it off).
    void startTicker(int intervalMs);
    /// Stops the ticker; a round under way ends with the backup session at rest.
    void stopTicker();

    static QJsonObject event(const QString& id, const QString& at, const QString& type, const QString& source,
                             const QString& content);

private:
    struct Private;
    std::unique_ptr<Private> d;
    int m_stallMs = 0;
};

/// The demo fleet's install: fixtures, routes and a ticker every 4 seconds.
void installConversationDemo(HomeServer& server, const ConversationDemoState::SignedIn& signedIn);

} // namespace tolvane::homesim
