#include "TolvaneMac/window/MacSessionConversationView.h"

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/window/ConversationSendBar.h"
#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacSessionConversationView::MacSessionConversationView(SessionAccessTarget target, const APIClient& client,
                                                       TabSurfaceContext* context,
                                                       SessionConversationSurface::Services services, QWidget* parent,
                                                       MacComposerServices composerServices)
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
    // The composer takes the send field's place (the bar keeps its notice line).
    if (m_surface->sharedStore()) {
        m_sendBar->sendField()->hide();
        if (!composerServices.clock) composerServices.clock = services.clock;
        auto* controller = new MacComposerController(
            m_target, client, m_surface->sharedStore(), [this](const QString& text) { Q_EMIT terminalInput(text); },
            composerServices, nullptr, nullptr, this);
        m_composer = new MacComposerCard(controller, this);
        controller->setParent(m_composer);
        layout->addWidget(m_composer);
    }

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

void MacSessionConversationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An expanded composer card takes 55 % of the tab; the transcript keeps the rest.
    if (m_composer) {
        MacComposerController* c = m_composer->controller();
        const double card = 0.55 * double(height());
        c->setExpandedEditorHeight(std::max(0.0, card - std::max(c->fitHeight() - c->editorHeight(), 0.0)));
    }
}

void MacSessionConversationView::follow()
{
    m_surface->setTabActive(m_context && m_context->conversationTabActive());
}

} // namespace tolvane
