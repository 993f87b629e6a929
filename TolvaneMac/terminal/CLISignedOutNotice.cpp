/*
 * Polls the home server for signed-out CLIs and shows a row when this CLI on this machine is among
 * them. showEvent() starts a loop of check() and sleep, hideEvent() cancels it, and
 * signInSheetClosed() runs one check beside it. check() fetches the list and hands the matching
 * entry, or none, to setEntry(), which updates the row. The loop's token is tested after each
 * wait, so its answer is dropped once the widget is hidden.
 */
#include "TolvaneMac/terminal/CLISignedOutNotice.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLISignedOutNotice::CLISignedOutNotice(APIClient client, QString machine, QString cli, Clock* clock, QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_machine(std::move(machine)), m_cli(std::move(cli)),
      m_clock(clock ? clock : Clock::system())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The visible parts sit in an inner row, because hiding the widget itself would run
    // hideEvent() and end the loop that has to notice the next sign-out.
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("cli-signed-out-notice"));
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto* icon = new SymbolView(QStringLiteral("key"), 13, RedesignPalette::muted, m_row);
    icon->setObjectName(QStringLiteral("cli-signed-out-symbol"));
    row->addWidget(icon);
    m_label = new QLabel(m_row);
    m_label->setObjectName(QStringLiteral("cli-signed-out-label"));
    QFont font = m_label->font();
    font.setWeight(QFont::Light);
    m_label->setFont(font);
    row->addWidget(m_label);
    m_button = new QPushButton(QStringLiteral("Sign in"), m_row);
    m_button->setObjectName(QStringLiteral("cli-signed-out-sign-in"));
    m_button->setAccessibleName(QStringLiteral("Sign in"));
    row->addWidget(m_button);
    row->addStretch(1);
    outer->addWidget(m_row);
    m_row->hide();
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT signInRequested(m_machine, m_cli); });
}

CLISignedOutNotice::~CLISignedOutNotice()
{
    if (m_loop) m_loop->cancel();
}

void CLISignedOutNotice::setEntry(std::optional<CLISignedOutList::Entry> entry)
{
    // An unchanged answer stops here, so repeated checks do not emit entryChanged() again.
    if (entry == m_entry) return;
    m_entry = std::move(entry);
    if (m_entry) m_label->setText(m_entry->label + QStringLiteral(" is signed out —"));
    m_row->setVisible(m_entry.has_value());
    Q_EMIT entryChanged();
}

void CLISignedOutNotice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Two show events without a hide between them would otherwise leave two loops polling.
    if (m_loop) m_loop->cancel();
    Clock* clock = m_clock;
    m_loop = OwnedTask::start(this, QStringLiteral("signed-out check"), [this, clock](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            auto checking = check(token);
            co_await std::move(checking);
            if (token.isCancelled()) co_return;
            // The pause counts from the end of a check: when one takes 2 s, the next starts 32 s
            // after it did.
            co_await clock->sleepFor(checkIntervalMs, token);
        }
    });
}

void CLISignedOutNotice::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_loop) m_loop->cancel();
    m_loop.reset();
}

void CLISignedOutNotice::signInSheetClosed()
{
    OwnedTask::start(this, QStringLiteral("signed-out check"), [this](CancellationToken token) { return check(token); });
}

QCoro::Task<void> CLISignedOutNotice::check(CancellationToken token)
{
    // Counted before the request, so failed checks are included.
    ++m_checks;
    // Holds a value whenever the code gets past the catch blocks, since each of them returns; the
    // search below relies on that.
    std::optional<CLISignedOutList> list;
    try {
        auto fetching = m_client.get<CLISignedOutList>(Endpoint::cliSignInSignedOut(), token);
        list = co_await std::move(fetching);
    } catch (const APIError& e) {
        if (token.isCancelled()) co_return;
        // Failures end in a normal return, so the polling loop goes on and tries again after its
        // pause.
        if (e.kind() == APIError::Case::httpStatus && e.status() == 404) setEntry(std::nullopt);
        else if (e.kind() == APIError::Case::cancelled) Log::failure(QStringLiteral("signed-out check cancelled"));
        else Log::failure(QStringLiteral("signed-out check failed: ") + e.errorDescription());
        co_return;
    } catch (const std::exception& e) {
        if (token.isCancelled()) co_return;
        Log::failure(QStringLiteral("signed-out check failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (token.isCancelled()) co_return;
    std::optional<CLISignedOutList::Entry> found;
    // Machine and CLI must both match: the same CLI signed out on another machine does not count.
    // Without a match `found` stays empty and setEntry() hides the row.
    for (const auto& entry : list->signedOut)
        if (entry.machine == m_machine && entry.cli == m_cli) {
            found = entry;
            break;
        }
    setEntry(found);
}

} // namespace tolvane
