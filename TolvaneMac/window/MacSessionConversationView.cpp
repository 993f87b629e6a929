#include "TolvaneMac/window/MacSessionConversationView.h"

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneMac/window/ConversationSendBar.h"
#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacSessionConversationView::MacSessionConversationView(SessionAccessTarget target, const APIClient& client,
                                                       TabSurfaceContext* context,
                                                       SessionConversationSurface::Services services, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_context(context)
{
    setObjectName(QStringLiteral("session-conversation-view"));
    const SessionConversationTarget conversation{m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(m_target.title, this);
    title->setObjectName(QStringLiteral("conversation-title"));
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    bar->addWidget(title, 1);
    auto* terminal = new QPushButton(QStringLiteral("Terminal"), this);
    terminal->setObjectName(QStringLiteral("conversation-open-terminal"));
    connect(terminal, &QPushButton::clicked, this, &MacSessionConversationView::openTerminalRequested);
    bar->addWidget(terminal);
    layout->addLayout(bar);

    m_surface = new SessionConversationSurface(conversation, client, services, this);
    m_surface->setTabActive(m_context && m_context->conversationTabActive());
    connect(m_surface, &SessionConversationSurface::openTerminalRequested, this,
            &MacSessionConversationView::openTerminalRequested);
    layout->addWidget(m_surface, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setObjectName(QStringLiteral("conversation-send-rule"));
    layout->addWidget(rule);
    m_sendBar = new ConversationSendBar(conversation, m_surface->sharedStore(), this);
    connect(m_sendBar, &ConversationSendBar::terminalInput, this, &MacSessionConversationView::terminalInput);
    layout->addWidget(m_sendBar);

    if (m_context) connect(m_context, &TabSurfaceContext::changed, this, &MacSessionConversationView::follow);
}

SessionConversationStore* MacSessionConversationView::store() const
{
    return m_surface->store();
}

QLineEdit* MacSessionConversationView::sendField() const
{
    return m_sendBar->sendField();
}

QLabel* MacSessionConversationView::noticeLine() const
{
    return m_sendBar->noticeLine();
}

void MacSessionConversationView::follow()
{
    m_surface->setTabActive(m_context && m_context->conversationTabActive());
}

} // namespace tolvane
