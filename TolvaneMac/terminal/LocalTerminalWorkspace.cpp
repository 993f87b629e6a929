/*
 * Assembles a local terminal tab and lets the attachment bar type into its terminal. The bar
 * reaches the terminal through callbacks that read m_bridge, so clearing the bridge in
 * dismantleTerminal() is enough to make later inserts fail. The tmux client is started by the
 * first show, not by the constructor. Without an API client the tab is just the terminal.
 */
#include "TolvaneMac/terminal/LocalTerminalWorkspace.h"

#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/platform/PtyProcess.h"
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"
#include "TolvaneKit/views/header/WindowSceneActivity.h"
#include "TolvaneKit/views/interaction/SessionSignInView.h"
#include "TolvaneMac/terminal/CLISignedOutNotice.h"
#include "TolvaneMac/terminal/LocalTerminalView.h"
#include "TolvaneMac/terminal/MacTerminalAttachments.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

bool MacLocalAttachmentBridge::canInsert() const
{
    // The QPointer reads as null once the view is deleted, so this is false then instead of
    // touching a dead widget.
    return view && view->window() && view->window()->isVisible() && view->process() && view->process()->isRunning();
}

LocalTerminalWorkspace::LocalTerminalWorkspace(LocalSession session, Services services, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_services(services)
{
    setObjectName(QStringLiteral("local-terminal-workspace"));
    m_view = new LocalTerminalView(m_session.name, services.clock, this);
    m_view->terminal()->setSelectionHintVisible(true);
    m_view->terminal()->setLinkOpener(services.urlOpener);
    m_bridge.view = m_view;
    m_bridge.inputGeneration = QUuid::createUuid();
    m_bridge.sessionName = m_session.name;
    // A fresh id per input: a generation read before a keystroke differs from one read after it.
    m_view->onDirectInput = [this] { m_bridge.inputGeneration = QUuid::createUuid(); };
    m_view->onUnexpectedExit = [this](std::optional<int> code) {
        if (onUnexpectedExit) onUnexpectedExit(code);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The notice, sign-in card and attachment bar stay null on this path, so code using them must
    // check, as setTabActive() does.
    if (!services.client) {
        layout->addWidget(m_view, 1);
        return;
    }
    // Sessions of this computer are addressed as machine "mac", whatever the registry calls it.
    const QString machine = MachineID::mac().rawValue;
    m_notice = new CLISignedOutNotice(*services.client, machine, m_session.cli, services.clock, this);
    layout->addWidget(m_notice);
    const SessionConversationTarget target{machine, m_session.cli, m_session.id};
    // The session's own sign-in card, made anew for each session id.
    SessionSignInView::Services signIn;
    signIn.clock = services.clock;
    signIn.scene = new WindowSceneActivity(this, this);
    signIn.opener = services.urlOpener;
    signIn.clipboard = services.clipboard;
    m_signIn = new SessionSignInView(*services.client, target, QString(), false, false, signIn, this);
    layout->addWidget(m_signIn);
    TerminalAttachmentStore* store = TerminalAttachmentStore::workspace(*services.client, target, services.errors, services.clock);
    MacTerminalAttachments::Terminal terminal;
    terminal.canInsert = [this] { return m_bridge.canInsert(); };
    terminal.inputGeneration = [this] { return m_bridge.inputGeneration; };
    terminal.insert = [this](QString text) { return insert(std::move(text)); };
    // The terminal view is handed over as content and placed in that widget's layout, which is why
    // it is not added to this one.
    m_attachments = new MacTerminalAttachments(target, *store, std::move(terminal), services.picker, m_view, this);
    layout->addWidget(m_attachments, 1);
    m_view->terminal()->onAttachmentPaste = [this](const QMimeData& data) { m_attachments->pasteMimeData(data); };
}

LocalTerminalWorkspace::~LocalTerminalWorkspace() = default;

void LocalTerminalWorkspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat with tab changes, but the client is attached once; m_started also stays
    // set after the view is dismantled.
    if (m_started || !m_view) return;
    m_started = true;
    m_view->start();
}

void LocalTerminalWorkspace::dismantleTerminal()
{
    if (!m_view) return;
    // Detaching goes first, while the process still exists; deletion waits for the event loop, and
    // the view's destructor then sees that it is closing.
    m_view->close();
    m_view->hide();
    m_view->deleteLater();
    m_view = nullptr;
    m_bridge.view = nullptr;
    m_bridge.sessionName.reset();
    // Marks the removal as a change for whoever still holds the previous generation.
    m_bridge.inputGeneration = QUuid::createUuid();
}

QCoro::Task<void> LocalTerminalWorkspace::insert(QString text)
{
    // An empty optional never equals a string, so the reset in dismantleTerminal() fails the first
    // test already.
    if (m_bridge.sessionName != m_session.name || !m_bridge.canInsert() || !m_bridge.view)
        throw TerminalAttachmentError::unavailable();
    // Inserted text counts as input like a key does, so the generation moves before the write.
    m_bridge.inputGeneration = QUuid::createUuid();
    // The text is written as it comes; no Return is added.
    m_bridge.view->process()->write(text.toUtf8());
    co_return;
}

void LocalTerminalWorkspace::setTabActive(bool active)
{
    if (m_signIn) m_signIn->setTabActive(active);
}

} // namespace tolvane
