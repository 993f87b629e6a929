/*
 * Decides whether a notification's session is the same as one that is listed or on screen, and
 * words the notice when it cannot open. Matching goes through PushOpenSession::names: a listed
 * session is first converted to a PushOpenSession, so both its session id and its tmux name can
 * match. One helper supplies the machine key for listed sessions, so references, open sessions and
 * the notice agree on "server" when there is no machine.
 */
#include "TolvaneKit/models/notify/PushSession.h"

#include "TolvaneKit/models/sessions/MergedSession.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

namespace {

std::optional<QString> pushText(const QVariantMap& userInfo, const QString& key)
{
    const auto it = userInfo.constFind(key);
    // The type is checked because QVariant::toString would convert other types: a numeric id 42
    // would pass as "42" instead of being refused.
    if (it == userInfo.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    const QString text = it->toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString pushMachineOf(const MergedSession& session)
{
    return session.machine ? session.machine->rawValue : QStringLiteral("server");
}

} // namespace

std::optional<PushSessionRef> PushSessionRef::fromUserInfo(const QVariantMap& userInfo)
{
    const std::optional<QString> machine = pushText(userInfo, QStringLiteral("machine"));
    const std::optional<QString> cli = pushText(userInfo, QStringLiteral("cli"));
    const std::optional<QString> id = pushText(userInfo, QStringLiteral("id"));
    if (!machine || !cli || !id) return std::nullopt;
    return PushSessionRef{*machine, *cli, *id};
}

PushSessionRef PushSessionRef::fromSession(const MergedSession& session)
{
    return PushSessionRef{pushMachineOf(session), session.cli.rawValue, session.sessionID};
}

bool PushSessionRef::matches(const PushOpenSession& open) const
{
    return open.names(*this);
}

bool PushSessionRef::matches(const MergedSession& session) const
{
    return PushOpenSession::fromSession(session).names(*this);
}

const MergedSession* PushSessionRef::session(const QList<MergedSession>& sessions) const
{
    // The result points into the caller's list, so it holds only while that list lives and is not
    // changed.
    for (const MergedSession& s : sessions)
        if (matches(s)) return &s;
    return nullptr;
}

size_t qHash(const PushSessionRef& ref, size_t seed)
{
    // Hashes the same three fields that the defaulted equality compares, so equal references land
    // in the same bucket.
    return qHashMulti(seed, ref.machine, ref.cli, ref.id);
}

PushOpenSession PushOpenSession::make(QString machine, QString cli, const QStringList& ids)
{
    PushOpenSession session{std::move(machine), std::move(cli), {}};
    // Without this filter, a reference with an empty id could match a session that merely has an
    // empty name.
    for (const QString& id : ids)
        if (!id.isEmpty()) session.ids.append(id);
    return session;
}

PushOpenSession PushOpenSession::fromSession(const MergedSession& session)
{
    QStringList ids{session.sessionID};
    if (session.tmuxName) ids.append(*session.tmuxName);
    return make(pushMachineOf(session), session.cli.rawValue, ids);
}

bool PushOpenSession::names(const PushSessionRef& ref) const
{
    return ref.machine == machine && ref.cli == cli && ids.contains(ref.id);
}

bool PushForegroundRule::showsBanner(const std::optional<PushSessionRef>& ref, const std::optional<PushOpenSession>& open)
{
    // With no session in the payload or none in front there is nothing to hold back, so the banner
    // shows.
    if (!ref || !open) return true;
    return !open->names(*ref);
}

QString PushMissingSession::notice(const PushSessionRef& ref, const QList<MergedSession>& sessions,
                                   const std::function<std::optional<QString>(const QString& machine)>& machineName)
{
    // One listed session of the machine is enough, whatever its CLI. This does not test whether
    // `ref` itself is listed, so callers should have looked for it first.
    for (const MergedSession& s : sessions)
        if (pushMachineOf(s) == ref.machine) return QStringLiteral("That session has ended, so it cannot open.");
    // Calling an empty std::function throws, so it is tested first; without a name, the raw
    // machine key opens the sentence.
    const std::optional<QString> name = machineName ? machineName(ref.machine) : std::nullopt;
    return name.value_or(ref.machine) + QStringLiteral(" is offline or not answering, so this session cannot open.");
}

} // namespace tolvane
