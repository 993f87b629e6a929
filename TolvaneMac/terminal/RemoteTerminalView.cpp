/*
 * Joins a terminal emulator, its widget and a remote client into one tab. Bytes from the client
 * are fed to the emulator, which the widget displays, and what the emulator puts out goes back
 * through the client's send. Showing the tab connects the client and hiding it disconnects;
 * m_needsConnect carries that state between the two events. Client status changes drive the
 * capsule and, when there is a server client, the attachment bar.
 */
#include "TolvaneMac/terminal/RemoteTerminalView.h"

#include "TolvaneKit/components/TerminalANSIPalette.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"
#include "TolvaneKit/views/header/WindowSceneActivity.h"
#include "TolvaneKit/views/interaction/SessionSignInView.h"
#include "TolvaneMac/terminal/CLISignedOutNotice.h"
#include "TolvaneMac/terminal/MacTerminalAttachments.h"
#include "TolvaneMac/terminal/RemoteTerminalClient.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QString RemoteTerminalView::windowTitleFor(const RemoteTarget& target)
{
    return target.title + QStringLiteral(" — ") + target.machine.nameOnThisMac();
}

RemoteTerminalView::RemoteTerminalView(RemoteTarget target, Services services, std::optional<QString> initialInput,
                                       QWidget* parent)
    : QWidget(parent), m_target(std::move(target)), m_services(services), m_initialInput(std::move(initialInput))
{
    setObjectName(QStringLiteral("remote-terminal"));
    setWindowTitle(windowTitleFor(m_target));
    // Uses m_target because the parameter has been moved from. The client is a child of this
    // widget, which therefore deletes it.
    m_client = new RemoteTerminalClient(m_target, services.clock, services.recorder, this);

    // Holds the terminal and the capsule together, so that they can go either into the attachment
    // widget or straight into the layout.
    m_surface = new QWidget(this);
    auto* surfaceLayout = new QVBoxLayout(m_surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    m_emulator = new TerminalEmulator(24, 80, 10000, this);
    m_view = new TerminalView(m_emulator, services.clock, m_surface);
    m_view->setObjectName(QStringLiteral("remote-terminal-view"));
    m_view->setColors(TerminalView::defaultBackground, Qt::white);
    std::array<QColor, 16> palette;
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = TerminalANSIPalette::dark[i].toQColor();
    m_view->setAnsiPalette(palette);
    m_view->setSelectionHintVisible(true);
    m_view->setLinkOpener(services.urlOpener);
    surfaceLayout->addWidget(m_view);
    m_capsule = new QLabel(m_surface);
    m_capsule->setObjectName(QStringLiteral("remote-terminal-status"));
    // The capsule lies over the terminal; clicks and selections must pass through to it.
    m_capsule->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The capsule is in no layout, so a resize of the surface has to be noticed here to centre it
    // again.
    m_surface->installEventFilter(this);
    setFocusProxy(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a server client the notice, sign-in card and attachment bar stay null, which is why
    // later uses test them.
    if (services.client) {
        m_notice = new CLISignedOutNotice(*services.client, m_target.machine.rawValue, m_target.cli.rawValue, services.clock, this);
        layout->addWidget(m_notice);
        const SessionConversationTarget session{m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID};
        // The session's own sign-in card, made anew for each session id.
        SessionSignInView::Services signIn;
        signIn.clock = services.clock;
        signIn.scene = new WindowSceneActivity(this, this);
        signIn.opener = services.urlOpener;
        signIn.clipboard = services.clipboard;
        m_signIn = new SessionSignInView(*services.client, session, QString(), false, false, signIn, this);
        layout->addWidget(m_signIn);
        TerminalAttachmentStore* store = TerminalAttachmentStore::workspace(*services.client, session, services.errors, services.clock);
        // The callbacks below hold the client weakly, so one that runs after its deletion finds
        // null instead of a dangling pointer.
        QPointer<RemoteTerminalClient> client = m_client;
        MacTerminalAttachments::Terminal terminal;
        terminal.canInsert = [client] {
            return client && client->status().kind == RemoteTerminalClient::Status::Kind::connected;
        };
        // A null id cannot match a live client's generation, because those come from createUuid.
        terminal.inputGeneration = [client] { return client ? client->inputGeneration() : QUuid(); };
        terminal.insert = [client, session](QString text) -> QCoro::Task<void> {
            if (!client) throw std::runtime_error("the terminal is gone");
            // The session was fixed when the tab was built, and the client refuses the text if it
            // does not match its own target.
            auto inserting = client->insertAttachmentReference(std::move(text), session);
            co_await std::move(inserting);
        };
        // The surface is handed to this widget, so m_attachments takes its place in the layout
        // below.
        m_attachments = new MacTerminalAttachments(session, *store, std::move(terminal), services.picker, m_surface, this);
        layout->addWidget(m_attachments, 1);
        m_view->onAttachmentPaste = [this](const QMimeData& data) {
            if (m_attachments) m_attachments->pasteMimeData(data);
        };
    } else {
        layout->addWidget(m_surface, 1);
    }

    m_view->onClipboardError = [this](const QString& message) { Q_EMIT clipboardError(message); };
    connect(m_emulator, &TerminalEmulator::output, m_client, &RemoteTerminalClient::send);
    connect(m_emulator, &TerminalEmulator::bell, this, [] { QApplication::beep(); });
    // The view reports rows first while the client takes columns first, hence the swap.
    connect(m_view, &TerminalView::terminalResized, m_client,
            [this](int rows, int columns) { m_client->resize(columns, rows); });
    connect(m_client, &RemoteTerminalClient::output, m_emulator, &TerminalEmulator::feed);
    connect(m_client, &RemoteTerminalClient::connected, m_view, &TerminalView::scrollToBottom);
    connect(m_client, &RemoteTerminalClient::statusChanged, this, &RemoteTerminalView::updateCapsule);
    if (m_attachments) {
        // canInsert depends on the connection status, so the bar has to look again when that
        // changes.
        connect(m_client, &RemoteTerminalClient::statusChanged, m_attachments, &MacTerminalAttachments::refresh);
    }
    // statusChanged fires only on a change, so the initial "Connecting…" has to be drawn by hand.
    updateCapsule();
}

// Disconnects while the capsule and the other children still exist, since the status change calls
// updateCapsule. It also records the close, which the client's own destructor does not. After a
// hide this repeats without another signal, as the status is already "closed".
RemoteTerminalView::~RemoteTerminalView()
{
    m_client->disconnect();
}

bool RemoteTerminalView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_surface && event->type() == QEvent::Resize) updateCapsule();
    // Passes on the base result, so the surface still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void RemoteTerminalView::updateCapsule()
{
    using Kind = RemoteTerminalClient::Status::Kind;
    const RemoteTerminalClient::Status& status = m_client->status();
    if (status.kind == Kind::connected) {
        m_capsule->hide();
        return;
    }
    const char* colour = status.kind == Kind::reconnecting ? "rgba(255, 149, 0, 230)"
                         : status.kind == Kind::failed     ? "rgba(255, 59, 48, 230)"
                                                           : "rgba(0, 122, 255, 230)";
    m_capsule->setText(status.label());
    m_capsule->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: 500; padding: 5px 10px; border-radius: 12px; "
                                            "background: %1; }")
                                 .arg(QLatin1String(colour)));
    m_capsule->adjustSize();
    // On a surface 400 wide the limit is 384: a capsule of 200 sits at x = 100, and a longer text
    // is cut to 384 at x = 8. The lower bounds of 40 and 8 keep the values positive on a very
    // narrow surface.
    m_capsule->setMaximumWidth(std::max(40, m_surface->width() - 16));
    m_capsule->move(std::max(8, (m_surface->width() - m_capsule->width()) / 2), 8);
    m_capsule->show();
    // The terminal view is a sibling and could otherwise cover the capsule.
    m_capsule->raise();
}

void RemoteTerminalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Further show events without a hide between them do not start a second connection.
    if (m_needsConnect) {
        m_needsConnect = false;
        const TerminalFramePtr frame = m_emulator->latestFrame();
        m_client->connect(frame->columns, frame->rows);
    }
    if (m_initialInput) {
        // connect has only started the attempt, so this input waits in the client's queue and goes
        // out after the handshake and the size.
        m_client->send(m_initialInput->toUtf8());
        m_initialInput.reset();
        Q_EMIT initialInputSent();
    }
}

void RemoteTerminalView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_client->disconnect();
    // Lets the next showEvent connect again, with the size the emulator has by then.
    m_needsConnect = true;
}

void RemoteTerminalView::setTabActive(bool active)
{
    if (m_signIn) m_signIn->setTabActive(active);
}

} // namespace tolvane
