// ConnectionsSettingsView: what each section shows, from the connections store.
#include "TolvaneKit/views/connections/ConnectionsSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/views/connections/ConnectionRow.h"
#include "TolvaneKit/views/connections/GoogleAccountRow.h"
#include "TolvaneKit/views/connections/GoogleClientSection.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// Keeps one row per record (by id, in the records' order), reusing the rows it has.
template <class Row, class Record, class Make, class Update>
void connectionsPageRows(QMap<QString, QPointer<Row>>& rows, const QList<Record>& records, QVBoxLayout* column, Make make, Update update)
{
    // Taking a row out of the old map when its record comes up leaves behind the rows whose record
    // is gone. With rows for a and b and records b and c, b is updated, c is made, and a remains
    // for the last loop.
    QMap<QString, QPointer<Row>> kept;
    for (const Record& record : records) {
        QPointer<Row> row = rows.take(record.id);
        // The pointer is null for a new id and also for a row destroyed elsewhere; both cases make
        // a new row.
        if (row) update(row.data(), record);
        else row = make(record);
        // Adding a reused row again moves it to the end, so the layout ends up in the records'
        // order.
        column->removeWidget(row);
        column->addWidget(row);
        kept.insert(record.id, row);
    }
    // Deletion waits for the event loop because the row's own click handler may still be on the
    // call stack.
    for (const QPointer<Row>& gone : std::as_const(rows))
        if (gone) gone->deleteLater();
    rows = kept;
}

} // namespace

void ConnectionsSettingsView::syncRows()
{
    // Accounts win over apps. Both calls below run either way: the list not in use is empty, which
    // clears the app rows once the first account appears.
    const bool showAccounts = !m_store->accounts().isEmpty();
    const QList<GoogleConnectedAccount> accounts = showAccounts ? m_store->accounts() : QList<GoogleConnectedAccount>();
    const QList<ConnectedApp> apps = showAccounts ? QList<ConnectedApp>() : m_store->connections();
    connectionsPageRows(
        m_accountRows, accounts, m_rowColumn, [this](const GoogleConnectedAccount& a) { return new GoogleAccountRow(a, m_store, m_google); },
        [](GoogleAccountRow* row, const GoogleConnectedAccount& a) { row->setAccount(a); });
    connectionsPageRows(
        m_connectionRows, apps, m_rowColumn, [this](const ConnectedApp& c) { return new ConnectionRow(c, m_store, m_google); },
        [](ConnectionRow* row, const ConnectedApp& c) { row->setConnection(c); });
}

void ConnectionsSettingsView::sync()
{
    const ConnectionsStore& s = *m_store;
    const bool configured = s.clientConfigured();
    // False while loading and after an error, so the section stays visible then.
    const bool nothingKnown = s.loaded() && !configured && s.accounts().isEmpty() && s.connections().isEmpty() && !s.error();
    m_google->setVisible(!nothingKnown);
    // The prefix keeps this text non-empty even for an empty error string, so the line agrees with
    // its row, which goes by whether an error is present.
    ConnectionsViewParts::showOptional(m_loadError, s.error() ? std::optional(QStringLiteral("Could not load connections: ") + *s.error()) : std::nullopt);
    m_loadErrorRow->setVisible(s.error().has_value());
    // An error rules out both the loading and the empty state, so at most one of the three shows.
    m_loading->setVisible(!s.error() && !s.loaded());
    m_empty->setVisible(!s.error() && s.loaded() && s.accounts().isEmpty() && s.connections().isEmpty());

    m_client->setVisible(s.loaded() && !s.statusLoadFailed());

    m_step2->setHeader(configured ? QStringLiteral("Sign in with Google") : QStringLiteral("Step 2: connect your Google account"));
    m_step2->setFooter(configured ? QStringLiteral("One Google sign-in connects both Google Drive and Google Cloud and returns right here.")
                                  : QStringLiteral("Once you save your Client ID and Client secret in Step 1, this button turns into Connect Google."));
    m_switches->setVisible(configured);
    m_saveFirst->setVisible(!configured);
    {
        // Copying the store's values in must not reach listeners as if the owner had flipped a
        // switch.
        const QSignalBlocker driveBlock(m_drive);
        const QSignalBlocker cloudBlock(m_cloud);
        m_drive->setOn(s.includeDriveInSignIn());
        m_cloud->setOn(s.includeCloudInSignIn());
    }
    ConnectionsViewParts::showOptional(m_connectError, s.connectError());
    ConnectionsViewParts::showOptional(m_connectNotice, s.connectNotice());
    const bool selected = !s.selectedServices().isEmpty();
    // Exactly one of these three shows: the first without a client, the second with a client but
    // no service chosen, the third with both. During a sign-in the third stays in place, disabled.
    m_addClientFirst->setVisible(!configured);
    m_selectService->setVisible(configured && !selected);
    m_connect->setVisible(configured && selected);
    m_connect->setEnabled(!s.connecting());
    m_connect->setText(s.connecting() ? QStringLiteral("Connecting Google…") : QStringLiteral("Connect Google"));
    m_connect->setSymbol(s.connecting() ? QString() : QStringLiteral("person.badge.key.fill"));
    m_cancelSignIn->setVisible(configured && s.connecting());
}

} // namespace tolvane
