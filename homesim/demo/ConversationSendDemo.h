#pragma once
// Sending into the demo conversations:
//   POST "/api/home/chat/send"   {"machine","cli","id","text","clientEventId",...}: one message per
//        "clientEventId" (a repeated id is answered again and stored once); by default delivered,
//        echoed on the session's stream (the message and its receipt) and answered after a working spell;
//        an undo notice's "undoOf" is echoed with it.
//   POST "/api/home/chat/held"   {"machine","cli","id","clientEventId","action"}: {"ok":true}, or as scripted
//        ({"ok":false,"code":"not_held"}, an error).
//   POST "/api/home/chat/abort"  {"machine","cli","id"}: {"ok":true,"stopped":true}, or as scripted.
//   POST "/api/homesim/chat/script" {"receipts":[...], "held":[...], "abort":[...]} queues the answers of the
//        next sends, held actions and stops (the names below).
// Send answers: "delivered", "held", "accepted", "accepted_terminal" (stage "terminal_written"),
// "failed", "refused" (kept and echoed with a failed receipt), "outcome_unknown", "notice", "none" (no receipt), "another" (a receipt for another id),
// "unconfirmed" (accepted, no user event id), "stall", "cut" (every request of that message loses its
// connection unanswered until `healCuts`),
// "status500", "malformed" (a body that is not the answer's shape), "silent" (delivered but not echoed).

#include "homesim/demo/ConversationDemo.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace tolvane::homesim {

class ConversationSendDemo {
public:
    ConversationSendDemo(HomeServer& server, ConversationDemoState& conversations,
                         ConversationDemoState::SignedIn signedIn);
    ~ConversationSendDemo();

    void install();

    /// The answers of the next sends, held actions and stops, in order.
    void scriptSends(const QStringList& kinds);
    void scriptHeld(const QStringList& kinds); // "ok", "not_held", "error", "malformed"
    void scriptAbort(const QStringList& kinds); // "ok", "not_stopped", "refused", "status500"
    /// Lets the messages cut so far through again.
    void healCuts();
    /// How long the demo session works before it answers a delivered send
    /// (negative: it does not answer; tests).
    void setAnswerAfterMs(int ms);
    /// Runs with the parsed body when a send arrives, before it is answered.
    void setOnSend(std::function<void(const QJsonObject& body)> observer);

    /// Messages stored, by client event id (each once).
    QStringList storedClientEventIDs() const;
    int storedCount(const QString& clientEventID) const;
    /// Appends a receipt event for an earlier send (a replayed receipt).
    void replayReceipt(const QString& machine, const QString& cli, const QString& id, const QString& clientEventID,
                       const QString& status, const QString& stage = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// The demo fleet's install over the fleet's conversations.
void installConversationSendDemo(HomeServer& server, const std::shared_ptr<ConversationDemoState>& conversations,
                                 const ConversationDemoState::SignedIn& signedIn);

} // namespace tolvane::homesim
