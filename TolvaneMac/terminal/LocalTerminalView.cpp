/*
 * Wires an emulator, its view and a pseudo-terminal process into one widget that runs a tmux
 * client. Process output feeds the emulator, emulator output goes back to the process, and view
 * resizes reach the process too. Construction only connects the parts; start() launches the client
 * and close() asks it to detach.
 */
#include "TolvaneMac/terminal/LocalTerminalView.h"

#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/platform/PtyProcess.h"
#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

LocalTerminalView::LocalTerminalView(QString sessionName, Clock* clock, QWidget* parent)
    : QWidget(parent), m_sessionName(std::move(sessionName))
{
    m_emulator = new TerminalEmulator(24, 80, TerminalScrollback::defaultCapacity, this);
    m_view = new TerminalView(m_emulator, clock, this);
    m_view->setColors(TerminalView::defaultBackground, Qt::white);
    m_process = new PtyProcess(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    // Looks up the callback at call time, so the owner may assign onDirectInput after
    // construction.
    m_view->onDirectInput = [this] {
        if (onDirectInput) onDirectInput();
    };
    connect(m_emulator, &TerminalEmulator::output, m_process, &PtyProcess::write);
    connect(m_process, &PtyProcess::output, this, [this](const QByteArray& bytes) {
        m_emulator->feed(bytes);
        // Reading stops while the emulator is behind and resumes on backlogDrained; without that
        // second connection the terminal would stay frozen after a burst of output.
        if (m_emulator->backlogged()) m_process->setReadingPaused(true);
    });
    connect(m_emulator, &TerminalEmulator::backlogDrained, this, [this] { m_process->setReadingPaused(false); });
    connect(m_view, &TerminalView::terminalResized, m_process, &PtyProcess::resize);
    connect(m_process, &PtyProcess::finished, this, [this](std::optional<int> code) {
        if (m_closing || m_reported) return;
        m_reported = true;
        if (onUnexpectedExit) onUnexpectedExit(code);
    });
}

LocalTerminalView::~LocalTerminalView()
{
    // If close() has already run, the detach keys were written and must not be typed twice.
    if (m_process->isRunning() && !m_closing) close();
}

QString LocalTerminalView::program() const
{
    return TmuxCommands::loginShell();
}

QStringList LocalTerminalView::arguments() const
{
    return {QStringLiteral("-lc"), TmuxCommands::attachCommand(TmuxCommands::tmuxProgram(), m_sessionName)};
}

QStringList LocalTerminalView::environment() const
{
    return TmuxCommands::terminalEnvironment();
}

bool LocalTerminalView::start()
{
    // The size the view asked for, not the last frame's: a resize may still
    // wait on the parser thread, and a later one of the same size is not sent.
    if (!m_process->start(program(), arguments(), environment(), m_emulator->rows(), m_emulator->columns())) {
        m_error = m_process->errorString();
        return false;
    }
    return true;
}

void LocalTerminalView::close()
{
    if (m_closing) return;
    // Set before the keys are written, so the exit they cause is not taken for an unexpected one.
    m_closing = true;
    m_process->write(QByteArray(TmuxCommands::detachKeys, 2));
}

} // namespace tolvane
