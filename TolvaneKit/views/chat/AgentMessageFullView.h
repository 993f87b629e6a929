#pragma once
// One message from another agent, a helper agent or the system, shown whole:
// its sender line naming the sender and, indented below, the text verbatim.
// A message with a page link shows its text as a button that opens the page
// (not selectable); any other text can be selected and copied. An event that
// is no agent message shows nothing. The view is rebuilt only when its event
// changes; the builders are not compared.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/views/chat/AgentSenderLine.h"

#include <QtCore/QUrl>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

/// Opens a message's page link.
using AgentOpenURL = std::function<void(const QUrl&)>;

class AgentMessageFullView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bodyIndent = 24;

    explicit AgentMessageFullView(QWidget* parent = nullptr);

    /// Shows the event; nothing happens when it equals the event shown.
    void setEvent(const SessionConversationEvent& event, AgentBadgeBuilder badge, AgentOpenURL openURL);
    const std::optional<SessionConversationEvent>& event() const { return m_event; }
    int buildCount() const { return m_builds; }

    /// The sender line; null when the event is no agent message.
    AgentSenderLine* senderLine() const { return m_line; }
    /// The selectable text (no page link), else null.
    QLabel* bodyLabel() const { return m_body; }
    /// The button that opens the page (a page link), else null.
    AgentPlainButton* pageButton() const { return m_page; }

    /// Only while something in it wraps (what its layout answers, which is
    /// what an enclosing layout asks); `heightForWidth` answers in any case.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override;

private:
    void build();

    std::optional<SessionConversationEvent> m_event;
    AgentBadgeBuilder m_badge;
    AgentOpenURL m_openURL;
    QWidget* m_content = nullptr;
    AgentSenderLine* m_line = nullptr;
    QLabel* m_body = nullptr;
    AgentPlainButton* m_page = nullptr;
    int m_builds = 0;
};

/// The message text of an agent message: plain, footnote style, muted,
/// wrapping to its natural height; selectable unless it is a button's label.
QLabel* agentMessageBodyLabel(const QString& body, bool selectable, QWidget* parent);

} // namespace tolvane
