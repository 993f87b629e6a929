#pragma once
// One tab of the main window: a local tmux terminal, a remote terminal, a
// read-only tail, a conversation or a recording; its identity, titles and the
// session it stands for, and the rule that turns a picked session into a
// terminal tab. Plain values, main thread.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/terminal/Recording.h"
#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtCore/QDateTime>

#include <functional>
#include <optional>
#include <variant>

namespace tolvane {

/// A session on another machine.
struct RemoteTarget {
    MachineID machine;
    CLIKind cli;
    QString sessionID;
    QString title;

    /// machine/cli/sessionID (the title takes no part).
    QString id() const;
    bool operator==(const RemoteTarget&) const = default;
};

struct ViewOnlyTab {
    SessionAccessTarget target;
};
struct ConversationTab {
    SessionAccessTarget target;
};

class SelectedTerminal {
public:
    using Payload = std::variant<LocalSession, RemoteTarget, ViewOnlyTab, ConversationTab, Recording>;
    /// A live title for a "machine|cli|session" key, when one is known.
    using TitleBook = std::function<std::optional<QString>(const QString& key)>;

    static SelectedTerminal local(LocalSession session) { return SelectedTerminal(std::move(session)); }
    static SelectedTerminal remote(RemoteTarget target) { return SelectedTerminal(std::move(target)); }
    static SelectedTerminal viewOnly(SessionAccessTarget target) { return SelectedTerminal(ViewOnlyTab{std::move(target)}); }
    static SelectedTerminal conversation(SessionAccessTarget target)
    {
        return SelectedTerminal(ConversationTab{std::move(target)});
    }
    static SelectedTerminal recording(Recording recording) { return SelectedTerminal(std::move(recording)); }

    const Payload& payload() const { return m_payload; }
    bool isLocal() const { return std::holds_alternative<LocalSession>(m_payload); }
    bool isRemote() const { return std::holds_alternative<RemoteTarget>(m_payload); }

    /// "local/NAME", "machine/cli/id", "view-only/ID", "conversation/ID",
    /// "recording/FILE".
    QString id() const;
    /// The window title from the tab's own payload.
    QString navigationTitle() const;
    /// The same with live titles preferred: the local sessions listed now and
    /// the title book.
    QString navigationTitle(const QList<LocalSession>* sessions, const TitleBook& titles) const;
    /// The session the tab stands for; none for a recording.
    std::optional<SessionAccessTarget> sessionTarget() const;

    /// The tab a picked session opens as: none without a terminal surface; a
    /// local tab when it runs on this computer (`thisComputer`, the first
    /// macOS machine of the registry); else a remote tab.
    static std::optional<SelectedTerminal> terminalDestination(const SessionAccessTarget& target,
                                                               const std::optional<LocalSession>& matchingLocal,
                                                               const std::optional<MachineID>& thisComputer,
                                                               const QDateTime& now = QDateTime::currentDateTimeUtc());
    /// The same, with this computer read from the machine registry.
    static std::optional<SelectedTerminal> terminalDestination(const SessionAccessTarget& target,
                                                               const std::optional<LocalSession>& matchingLocal);

    /// Tabs are equal when their ids are.
    bool operator==(const SelectedTerminal& other) const { return id() == other.id(); }

private:
    explicit SelectedTerminal(Payload payload) : m_payload(std::move(payload)) {}
    Payload m_payload;
};

size_t qHash(const SelectedTerminal& tab, size_t seed = 0);

} // namespace tolvane
