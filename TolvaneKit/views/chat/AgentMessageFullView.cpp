/*
 * Builds one agent message as a sender line above its text, inside an outer column that holds a
 * single content widget. setEvent stores the callbacks, compares the event with the one shown and,
 * when they differ, lets build discard the content and make it anew. The pointers to the line, the
 * label and the button are cleared with the old content, so they refer to the current one or are
 * null.
 */
#include "TolvaneKit/views/chat/AgentMessageFullView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QLabel* agentMessageBodyLabel(const QString& body, bool selectable, QWidget* parent)
{
    auto* label = new DesignLabel(body, DesignFont::footnote(), RedesignPalette::muted, parent);
    label->setObjectName(QStringLiteral("agent-message-text"));
    // Left to itself, QLabel guesses the format and may render markup found in a message.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Any width will do: the text wraps to its natural height there.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The new policy starts without this flag, which tells layouts to ask the label for its height
    // at a given width.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    if (selectable) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setCursor(Qt::IBeamCursor);
    }
    return label;
}

AgentMessageFullView::AgentMessageFullView(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void AgentMessageFullView::setEvent(const SessionConversationEvent& event, AgentBadgeBuilder badge,
                                    AgentOpenURL openURL)
{
    // Both are stored before the comparison. The click handler reads m_openURL when pressed, so a
    // new one works even for an equal event, while a new badge builder is used only at the next
    // build.
    m_badge = std::move(badge);
    m_openURL = std::move(openURL);
    if (m_event && *m_event == event) return;
    m_event = event;
    build();
}

void AgentMessageFullView::build()
{
    ++m_builds;
    // A tap inside the old content may be what rebuilds it: it goes once the tap is over.
    if (m_content) {
        m_content->hide();
        // Losing its parent also takes the old content out of the layout at once, so it is not
        // measured together with the new content.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_line = nullptr;
    m_body = nullptr;
    m_page = nullptr;
    setObjectName(QString());
    const std::optional<AgentMessageInfo> info = m_event ? AgentMessageFold::info(*m_event) : std::nullopt;
    // No content is made for such an event, and heightForWidth then answers 0.
    if (!info) {
        updateGeometry();
        return;
    }
    setObjectName(QStringLiteral("agent-message-full"));
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_line = new AgentSenderLine(*info, m_badge, false, nullptr, m_content);
    column->addWidget(m_line);
    if (info->openURL) {
        m_page = new AgentPlainButton(m_content);
        m_page->setObjectName(QStringLiteral("agent-message-open-page"));
        m_page->setAccessibleName(info->body);
        // A selectable label would take the mouse presses itself instead of passing them on to the
        // button.
        m_page->setContent(agentMessageBodyLabel(info->body, false, nullptr));
        m_page->layout()->setContentsMargins(bodyIndent, 0, 0, 0);
        // The address is copied into the handler because info ends with this function.
        connect(m_page, &QAbstractButton::clicked, this, [this, url = *info->openURL] {
            if (m_openURL) m_openURL(url);
        });
        column->addWidget(m_page);
    } else {
        m_body = agentMessageBodyLabel(info->body, true, m_content);
        m_body->setContentsMargins(bodyIndent, 0, 0, 0);
        column->addWidget(m_body);
    }
    layout()->addWidget(m_content);
    // Shown now, not on the next turn: a hidden child counts for nothing when
    // the transcript measures the row right after binding it.
    m_content->show();
    updateGeometry();
}

int AgentMessageFullView::heightForWidth(int width) const
{
    return m_content ? agentLayoutHeight(layout(), width) : 0;
}

} // namespace tolvane
