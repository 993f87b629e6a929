#pragma once
// What a notification offers and what the owner's answer to it means. The
// two categories become action lists ("TN_NEEDS_INPUT": Yes, No, Reply;
// "TN_SESSION": Reply); a response becomes an intent (reply with text, yes,
// no, or open the notification's tap route); a tap route says what opening
// it leads to (a CLI sign-in card, a session, a remote computer, nothing);
// and a reply, yes or no becomes the body the server passes to the session.

#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/notify/PushSession.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <variant>

namespace tolvane {

namespace PushReplyCategories {
inline constexpr const char* session = "TN_SESSION";
inline constexpr const char* needsInput = "TN_NEEDS_INPUT";
inline constexpr const char* reply = "reply";
inline constexpr const char* yes = "yes";
inline constexpr const char* no = "no";
/// The identifier of a plain tap on the notification itself.
inline constexpr const char* tap = "default";
/// The identifier of a notification closed without an answer.
inline constexpr const char* dismiss = "dismiss";

struct Action {
    QString identifier;
    QString title;
    bool operator==(const Action&) const = default;
};

/// "ask" or "computer" source: none; "needs_input": "TN_NEEDS_INPUT";
/// "finished", "idle", "stuck", "error", "turn_failed": "TN_SESSION"; else none.
std::optional<QString> identifier(const std::optional<QString>& kind, const std::optional<QString>& source);
/// The actions a category offers, in order; none for an unknown one.
QList<Action> actions(const QString& category);
} // namespace PushReplyCategories

/// Where opening a notification leads.
struct PushTapRoute {
    struct Session {
        PushSessionRef ref;
        std::optional<QString> title;
        bool operator==(const Session&) const = default;
    };
    struct Computer {
        int slot = 1;
        bool operator==(const Computer&) const = default;
    };
    std::variant<std::monostate, CLISignInTarget, Session, Computer> target;

    bool isNone() const { return std::holds_alternative<std::monostate>(target); }
    const CLISignInTarget* signIn() const { return std::get_if<CLISignInTarget>(&target); }
    const Session* session() const { return std::get_if<Session>(&target); }
    const Computer* computer() const { return std::get_if<Computer>(&target); }

    /// A CLI sign-in first (over `machines`, the ready machine keys), then a
    /// computer slot, then a session (an empty title gives none); else none.
    static PushTapRoute fromUserInfo(const QVariantMap& userInfo, const QString& title, const QStringList& machines);
    bool operator==(const PushTapRoute&) const = default;
};

/// The owner's response to one notification.
struct PushReplyAction {
    enum class Intent { reply, yes, no, open };

    QString actionIdentifier;
    std::optional<QString> userText;
    std::optional<PushSessionRef> session;
    Intent intent = Intent::open;
    /// The text to send (as typed) for `reply`.
    QString text;
    /// Where to go for `open`.
    PushTapRoute route;

    /// "reply" with text that is not blank and a session: reply as typed;
    /// "yes" or "no" with a session: that answer; anything else opens `fallback`.
    static PushReplyAction make(QString actionIdentifier, std::optional<QString> userText,
                                std::optional<PushSessionRef> session, PushTapRoute fallback);
    /// The same from a notification's own values.
    static PushReplyAction fromNotification(QString actionIdentifier, std::optional<QString> userText, const QVariantMap& userInfo,
                                            const QString& title, const QStringList& machines);
    bool operator==(const PushReplyAction&) const = default;
};

/// The body of "/api/home/notify/reply".
struct PushReplyRequest {
    QString machine;
    QString cli;
    QString id;
    QString action;
    /// Only for "reply".
    std::optional<QString> text;
    /// A new lower-case UUID per request.
    QString clientEventId;

    /// None for `open` (and for an action without a session).
    static std::optional<PushReplyRequest> make(const PushReplyAction& action);
    /// Keys in the order machine, cli, id, action, text, clientEventId.
    QByteArray toJsonBytes() const;
};

/// The server's answer to a reply.
struct PushReplyAnswer {
    bool ok = false;
    std::optional<QString> delivered;
    std::optional<QString> error;
    std::optional<QString> code;

    static PushReplyAnswer fromJson(const QJsonValue& value, const QString& path = {});
};

namespace PushReplyTexts {
inline constexpr const char* notConfigured = "Tolvane could not connect to the server.";
inline constexpr const char* unreadable = "The server sent an unreadable reply result.";
inline constexpr const char* notSent = "The server could not send your reply.";
/// The failure text of an answer that is not `ok`: its error, else `notSent`.
QString refused(const PushReplyAnswer& answer);
/// The local notice's title: "Couldn't send your reply to " + title, or "the session".
QString noticeTitle(const QString& notificationTitle);
} // namespace PushReplyTexts

} // namespace tolvane
