#pragma once
// A run of messages from other agents, helper agents and the system, folded
// into one transcript row. A run of one message is a compact sender row that
// opens in place; a run of two or more is a header ("N messages from
// helpers", or the update line when the run holds status replies) that
// unfolds into the compact rows of its events. A tap on a compact row opens
// it to show the message's text (a status update shows the transcript's
// ordinary row of its event), unless the message carries a page link: the
// tap opens the page instead. Inside an unfolded group an open message, and
// any event that is no agent message, is drawn as the transcript's ordinary
// row; without that builder such events are left out and open messages show
// their text.
//
// The view does not decide what a run is: it draws any list of events. Its
// open state belongs to the run's identity (the id of its first event) and
// is kept in `AgentMessageRunStates`, so a recycled or rebuilt view shows a
// run as the owner left it. The view is rebuilt only when its run value
// (events, row context key, presence of the full-row builder) or its open
// state changes; the builders themselves are not compared.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/views/chat/AgentMessageFullView.h"
#include "TolvaneKit/views/chat/AgentSenderLine.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class SymbolView;

/// What a run view shows, compared to skip redrawing an unchanged run.
struct AgentMessageRun {
    QList<SessionConversationEvent> run;
    /// Made by the transcript from what its full-row builder depends on.
    QString rowContextKey;
    bool hasFullEventRow = false;

    /// The run's identity: the id of its first event.
    QString id() const { return run.isEmpty() ? QString() : run.first().eventID; }
    bool operator==(const AgentMessageRun&) const = default;
};

/// The owner's choices in one run.
struct AgentMessageRunState {
    bool groupOpen = false;
    /// The event ids of the messages shown open.
    QSet<QString> openRows;
    bool operator==(const AgentMessageRunState&) const = default;
};

/// The open state of every run of one transcript, by run identity.
class AgentMessageRunStates {
public:
    AgentMessageRunState state(const QString& runID) const { return m_states.value(runID); }
    void setState(const QString& runID, const AgentMessageRunState& state) { m_states.insert(runID, state); }

private:
    QHash<QString, AgentMessageRunState> m_states;
};

class AgentMessageRunView final : public QWidget {
    Q_OBJECT
public:
    /// The transcript's ordinary row of one event.
    using FullEventRow = std::function<QWidget*(const SessionConversationEvent&)>;
    struct Builders {
        AgentBadgeBuilder badge;
        /// None: events that are no agent message are left out, open messages show their text.
        FullEventRow fullEventRow;
        AgentOpenURL openURL;
    };

    static constexpr int listIndent = 14;
    static constexpr int bodyIndent = 24;
    static constexpr int bodyBottom = 4;
    static constexpr int headerMinimumHeight = 28;

    /// `states` (may be null: the view keeps its own) outlives the view.
    explicit AgentMessageRunView(AgentMessageRunStates* states = nullptr, QWidget* parent = nullptr);

    /// Shows the run; rebuilt only when the run value differs from the one
    /// shown or another view of the same run changed its open state.
    void setRun(const QList<SessionConversationEvent>& run, const QString& rowContextKey, Builders builders);
    const AgentMessageRun& value() const { return m_value; }
    AgentMessageRunState state() const;
    int buildCount() const { return m_builds; }

    /// The group header's title: the update line of the status replies when
    /// there are any, else "<number of events> messages from helpers".
    static QString groupTitle(const QList<SessionConversationEvent>& run);

    /// The group header (runs of two or more), else null.
    AgentPlainButton* header() const { return m_header; }
    /// The compact rows shown now, in order.
    QList<AgentPlainButton*> rowButtons() const;
    /// The sender line of a compact row.
    static AgentSenderLine* senderLineOf(AgentPlainButton* row);
    /// The symbol of a chevron ("chevron.up" / "chevron.down") inside `widget`.
    static QString chevronIn(const QWidget* widget);

    /// The header's tap: folds or unfolds the group; unfolding opens every status reply.
    void toggleGroup();
    /// A compact row's tap: opens the page link when the message has one, else opens or closes the row.
    void tapRow(const QString& eventID);

    /// Only while something in it wraps (what its layout answers, which is
    /// what an enclosing layout asks); `heightForWidth` answers in any case.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    /// The view changed its own height (a row or the group opened or closed).
    void resized(const QString& runID);

private:
    void build();
    void changeState(const AgentMessageRunState& state);
    QWidget* compactRow(const SessionConversationEvent& event, const AgentMessageRunState& state, QWidget* parent);
    QWidget* fullRow(const SessionConversationEvent& event, QWidget* parent) const;
    static SymbolView* chevron(bool open, QWidget* parent);

    AgentMessageRunStates* m_states;
    AgentMessageRunStates m_ownStates;
    AgentMessageRun m_value;
    Builders m_builders;
    bool m_hasValue = false;
    /// The open state the content was built with.
    AgentMessageRunState m_builtState;
    QWidget* m_content = nullptr;
    AgentPlainButton* m_header = nullptr;
    int m_builds = 0;
};

} // namespace tolvane
