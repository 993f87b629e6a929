#pragma once
// How a notification names a session and how a window names the session it
// shows. A notification carries machine, CLI and session id; a window may
// know the same session under several ids (its session id and the name of
// the terminal session that runs it). `PushForegroundRule` holds back the
// banner of a notification about exactly the session in front;
// `PushMissingSession` says why a tapped session cannot open. All
// comparisons are exact (case-sensitive, no trimming).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace tolvane {

struct MergedSession;
struct PushOpenSession;

/// The session a notification names.
struct PushSessionRef {
    QString machine;
    QString cli;
    QString id;

    /// From a notification's user info: "machine", "cli" and "id" all
    /// present, all text and none empty; otherwise none.
    static std::optional<PushSessionRef> fromUserInfo(const QVariantMap& userInfo);
    /// A listed session: its machine ("server" when it has none), CLI and id.
    static PushSessionRef fromSession(const MergedSession& session);

    bool matches(const PushOpenSession& open) const;
    bool matches(const MergedSession& session) const;
    /// The first session of `sessions` that this names.
    const MergedSession* session(const QList<MergedSession>& sessions) const;

    bool operator==(const PushSessionRef&) const = default;
};

size_t qHash(const PushSessionRef& ref, size_t seed = 0);

/// The session on screen: machine, CLI and every id it is known by.
struct PushOpenSession {
    QString machine;
    QString cli;
    QStringList ids;

    /// Empty ids are dropped; the others keep their order (duplicates too).
    static PushOpenSession make(QString machine, QString cli, const QStringList& ids);
    /// A listed session: its session id, then its terminal session name.
    static PushOpenSession fromSession(const MergedSession& session);
    /// Whether a notification of `ref` names this session.
    bool names(const PushSessionRef& ref) const;
    bool operator==(const PushOpenSession&) const = default;
};

namespace PushForegroundRule {
/// False only for a notification about exactly the session in front
/// (same machine and CLI, its id one of the open session's ids).
bool showsBanner(const std::optional<PushSessionRef>& ref, const std::optional<PushOpenSession>& open);
} // namespace PushForegroundRule

namespace PushMissingSession {
/// Why a tapped session cannot open: it has ended when its machine still
/// lists sessions, else the machine (by `machineName`, or its raw id) is
/// offline or not answering.
QString notice(const PushSessionRef& ref, const QList<MergedSession>& sessions,
               const std::function<std::optional<QString>(const QString& machine)>& machineName);
} // namespace PushMissingSession

} // namespace tolvane
