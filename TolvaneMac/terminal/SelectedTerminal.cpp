/*
 * Derives everything the window needs to know about a tab from the one payload it holds: identity,
 * title, session and hash. Each query visits the variant with one handler per payload type, so a
 * new payload type does not compile until every visit here handles it. Identity rests on id()
 * alone; equality and qHash follow it, while titles may change freely. terminalDestination works
 * the other way and turns a picked session into a local or a remote tab.
 */
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include "TolvaneKit/models/machines/MachineOS.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

namespace tolvane {

namespace {

const QString kDash = QStringLiteral(" \u2014 ");

// Merges several lambdas into one callable, so that std::visit picks the handler by payload type.
// The deduction guide below lets callers write Overload{...} without naming the lambda types.
template <class... Fs> struct Overload : Fs... {
    using Fs::operator()...;
};
template <class... Fs> Overload(Fs...) -> Overload<Fs...>;

QString keyOf(const MachineID& machine, const CLIKind& cli, const QString& session)
{
    return machine.rawValue + QLatin1Char('|') + cli.rawValue + QLatin1Char('|') + session;
}

} // namespace

QString RemoteTarget::id() const
{
    return machine.rawValue + QLatin1Char('/') + cli.rawValue + QLatin1Char('/') + sessionID;
}

QString SelectedTerminal::id() const
{
    // A remote id has no prefix and starts with the machine, while the other four carry their
    // kind. A view-only tab and a conversation tab on the same target therefore have different ids
    // and can exist side by side.
    return std::visit(Overload{
                          [](const LocalSession& s) { return QStringLiteral("local/") + s.name; },
                          [](const RemoteTarget& t) { return t.id(); },
                          [](const ViewOnlyTab& t) { return QStringLiteral("view-only/") + t.target.id(); },
                          [](const ConversationTab& t) { return QStringLiteral("conversation/") + t.target.id(); },
                          [](const Recording& r) { return QStringLiteral("recording/") + r.file; },
                      },
                      m_payload);
}

QString SelectedTerminal::navigationTitle() const
{
    return navigationTitle(nullptr, {});
}

QString SelectedTerminal::navigationTitle(const QList<LocalSession>* sessions, const TitleBook& titles) const
{
    // An empty TitleBook must be tested before the call, because calling an empty std::function
    // throws. A key without a live title gives the fallback.
    const auto book = [&](const QString& key, const QString& fallback) {
        if (titles)
            if (const std::optional<QString> title = titles(key)) return *title;
        return fallback;
    };
    return std::visit(Overload{
                          [&](const LocalSession& s) {
                              // The listed session is matched on id and CLI. If the match has no
                              // title, the search ends and the tab's own title is used, then its
                              // tmux name.
                              if (sessions)
                                  for (const LocalSession& listed : *sessions)
                                      if (listed.id == s.id && listed.cli == s.cli) {
                                          if (listed.title) return *listed.title;
                                          break;
                                      }
                              return s.title.value_or(s.name);
                          },
                          [&](const RemoteTarget& t) {
                              return book(keyOf(t.machine, t.cli, t.sessionID), t.title) + kDash +
                                     t.machine.nameOnThisMac();
                          },
                          [&](const ViewOnlyTab& t) {
                              return QStringLiteral("View only") + kDash + book(t.target.id(), t.target.title);
                          },
                          [&](const ConversationTab& t) {
                              return QStringLiteral("Conversation") + kDash + book(t.target.id(), t.target.title);
                          },
                          [](const Recording& r) { return r.shortName(); },
                      },
                      m_payload);
}

std::optional<SessionAccessTarget> SelectedTerminal::sessionTarget() const
{
    // The handlers spell out their return type because std::visit needs the same type from each,
    // and a bare nullopt or target would differ.
    return std::visit(Overload{
                          [](const LocalSession& s) -> std::optional<SessionAccessTarget> {
                              return SessionAccessTarget{MachineID::mac(), CLIKind(s.cli), s.id,
                                                         s.title.value_or(s.name)};
                          },
                          [](const RemoteTarget& t) -> std::optional<SessionAccessTarget> {
                              return SessionAccessTarget{t.machine, t.cli, t.sessionID, t.title};
                          },
                          [](const ViewOnlyTab& t) -> std::optional<SessionAccessTarget> { return t.target; },
                          [](const ConversationTab& t) -> std::optional<SessionAccessTarget> { return t.target; },
                          [](const Recording&) -> std::optional<SessionAccessTarget> { return std::nullopt; },
                      },
                      m_payload);
}

std::optional<SelectedTerminal> SelectedTerminal::terminalDestination(const SessionAccessTarget& target,
                                                                      const std::optional<LocalSession>& matchingLocal,
                                                                      const std::optional<MachineID>& thisComputer,
                                                                      const QDateTime& now)
{
    // This check comes first, so a CLI without a terminal surface gives no tab even on this
    // computer. An unknown thisComputer leads to a remote tab.
    if (!target.cli.terminalSurfaceAvailable()) return std::nullopt;
    if (thisComputer && thisComputer->rawValue == target.machine.rawValue) {
        // matchingLocal is taken as it is, without comparison to the target, so the caller must
        // pass the session that belongs to it.
        if (matchingLocal) return local(*matchingLocal);
        LocalSession session;
        // Follows the CLI-dash-id naming that parseListing splits: "terminal" and "ab12" give
        // "terminal-ab12". As a local id is built from the name, this tab equals the one made
        // later from the listed session.
        session.name = target.cli.rawValue + QLatin1Char('-') + target.sessionID;
        session.cli = target.cli.rawValue;
        session.id = target.sessionID;
        session.created = now;
        session.attached = false;
        session.title = target.title;
        return local(session);
    }
    return remote(RemoteTarget{target.machine, target.cli, target.sessionID, target.title});
}

std::optional<SelectedTerminal> SelectedTerminal::terminalDestination(const SessionAccessTarget& target,
                                                                      const std::optional<LocalSession>& matchingLocal)
{
    return terminalDestination(target, matchingLocal, MachineRegistrySnapshot::firstID(MachineOS::macos));
}

size_t qHash(const SelectedTerminal& tab, size_t seed)
{
    // Hashes the same id that equality compares, so equal tabs land in the same bucket even when
    // their titles differ.
    return ::qHash(tab.id(), seed);
}

} // namespace tolvane
