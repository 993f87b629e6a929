/*
 * Shows one account and turns its buttons into calls on the store. The constructor builds the
 * widgets once; after that, sync() redraws them from the row's copy of the account and the store's
 * current state. It runs after a new copy arrives, after the store reports a change, and when the
 * confirmation opens or closes. The controls and the confirmation are two panels of which sync()
 * shows one, chosen by a flag. Store calls run as tasks, and their results come back through the
 * store's change signal or a new account copy.
 */
#include "TolvaneKit/views/connections/GoogleAccountRow.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/views/connections/ConnectionRowParts.h"
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

GoogleAccountRow::GoogleAccountRow(GoogleConnectedAccount account, ConnectionsStore* store, QWidget* parent)
    : QWidget(parent)
    , m_account(std::move(account))
    , m_store(store)
{
    using namespace ConnectionsViewParts;
    // The parameter has been moved from, so the member is read from here on. Object names use the
    // email given at construction and are not renamed by setAccount.
    setObjectName(QStringLiteral("google-account-row-") + m_account.email);
    auto* column = new QVBoxLayout(this);
    auto* actions = new QWidget(this);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(8);

    m_controls = new QWidget(actions);
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    m_switchRow = new QWidget(m_controls);
    auto* switchRow = new QHBoxLayout(m_switchRow);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(10);
    m_enabled = new AccentSwitch(QString(), m_switchRow);
    m_enabled->setObjectName(QStringLiteral("google-enabled-") + m_account.email);
    m_enabled->setAccessibleName(m_account.email + QStringLiteral(" enabled"));
    switchRow->addWidget(m_enabled);
    switchRow->addWidget(text(QStringLiteral("Enabled"), DesignFont::system(11), SystemColors::secondary, m_switchRow));
    switchRow->addStretch(1);
    controls->addWidget(m_switchRow);
    // Listens to clicked, not toggled: sync() also sets the switch, and toggled would turn that
    // redraw into another store call. By now the click has already flipped the switch, so for an
    // enabled account "on" is false.
    connect(m_enabled, &QAbstractButton::clicked, this, [this](bool on) {
        if (!m_store) return;
        const std::optional<QString> key = m_store->legacyConnectionID(m_account);
        m_enabled->setChecked(m_account.enabled); // shows the record's value until the store changes it
        if (!key) return;
        // The task gets copies and a guarded store pointer, not the row, because a reload can
        // delete the row while the call is still running.
        QPointer<ConnectionsStore> store = m_store;
        const QString id = *key;
        OwnedTask::start(store, QStringLiteral("google account switch"), [store, id, on](CancellationToken token) -> QCoro::Task<void> {
            if (store) co_await store->setEnabled(id, on, token);
        });
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_test = pill(TNPillButton::Kind::secondary, QStringLiteral("Test connection"), QString(), QStringLiteral("google-test-") + m_account.email,
                  m_controls);
    connect(m_test, &QAbstractButton::clicked, this, [this] {
        if (!m_store) return;
        const std::optional<QString> key = m_store->legacyConnectionID(m_account);
        if (!key) return;
        QPointer<ConnectionsStore> store = m_store;
        const QString id = *key;
        OwnedTask::start(store, QStringLiteral("google account test"), [store, id](CancellationToken token) -> QCoro::Task<void> {
            if (store) co_await store->test(id, token);
        });
    });
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    m_disconnect = pill(TNPillButton::Kind::secondary, QStringLiteral("Disconnect"), QString(),
                        QStringLiteral("google-disconnect-") + m_account.email, m_controls);
    // Opens the confirmation and sends nothing; the store call belongs to the confirming button.
    connect(m_disconnect, &QAbstractButton::clicked, this, [this] {
        m_confirming = true;
        sync();
    });
    buttons->addWidget(m_disconnect);
    controls->addLayout(buttons);
    actionColumn->addWidget(m_controls);

    m_confirm = new QWidget(actions);
    auto* confirm = new QVBoxLayout(m_confirm);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(6);
    m_prompt = text(QString(), DesignFont::system(12), RedesignPalette::text, m_confirm);
    m_prompt->setObjectName(QStringLiteral("google-disconnect-prompt"));
    confirm->addWidget(m_prompt);
    auto* confirmButtons = new QHBoxLayout;
    confirmButtons->setSpacing(12);
    auto* confirmDisconnect = pill(TNPillButton::Kind::secondary, QStringLiteral("Disconnect"), QString(),
                                   QStringLiteral("google-confirm-disconnect-") + m_account.email, m_confirm);
    // The confirmation closes before the call starts, so progress and a failure appear on the
    // ordinary row. Email and id are copied for the task, as the row may be gone before it ends.
    connect(confirmDisconnect, &QAbstractButton::clicked, this, [this] {
        m_confirming = false;
        sync();
        if (!m_store) return;
        QPointer<ConnectionsStore> store = m_store;
        const QString email = m_account.email;
        const QString id = m_account.id;
        OwnedTask::start(store, QStringLiteral("google account disconnect"), [store, email, id](CancellationToken token) -> QCoro::Task<void> {
            if (store) co_await store->disconnect(email, id, token);
        });
    });
    confirmButtons->addWidget(confirmDisconnect);
    auto* keep = pill(TNPillButton::Kind::secondary, QStringLiteral("Keep"), QString(), QStringLiteral("google-keep-") + m_account.email, m_confirm);
    connect(keep, &QAbstractButton::clicked, this, [this] {
        m_confirming = false;
        sync();
    });
    confirmButtons->addWidget(keep);
    confirmButtons->addStretch(1);
    confirm->addLayout(confirmButtons);
    actionColumn->addWidget(m_confirm);

    // Must exist before the signal is connected and sync() runs, since sync() uses it without a
    // check.
    m_look = std::make_unique<ConnectionRowParts::RowLook>(this, column, actions);
    if (store) connect(store, &ConnectionsStore::changed, this, &GoogleAccountRow::sync);
    sync();
}

// Defined here because the header only forward-declares RowLook, and the unique pointer needs the
// full type to delete it.
GoogleAccountRow::~GoogleAccountRow() = default;

void GoogleAccountRow::setAccount(GoogleConnectedAccount account)
{
    // The click handlers read this member when clicked, so later actions use the new values.
    m_account = std::move(account);
    sync();
}

bool GoogleAccountRow::isBusy() const
{
    // The store may mark an account under its id or its email, so both are looked up. Without a
    // store the row counts as not busy.
    return m_store && (m_store->busy().contains(m_account.id) || m_store->busy().contains(m_account.email));
}

void GoogleAccountRow::sync()
{
    if (!m_store) return;
    const bool busy = isBusy();
    ConnectionRowParts::Shown shown;
    shown.title = m_account.email;
    shown.enabled = m_account.enabled;
    shown.lastError = m_account.lastError;
    shown.chips = m_account.services.labels();
    shown.busy = busy;
    if (m_store->checks().contains(m_account.id)) shown.checks = m_store->checks().value(m_account.id);
    // An error under the id wins; the one under the email is used when the id has none.
    if (m_store->rowErrors().contains(m_account.id)) shown.rowError = m_store->rowErrors().value(m_account.id);
    else if (m_store->rowErrors().contains(m_account.email)) shown.rowError = m_store->rowErrors().value(m_account.email);
    m_look->show(shown);

    const std::optional<QString> backing = m_store->legacyConnectionID(m_account);
    // A backing id alone is enough for the switch, but testing also needs that app in the store's
    // list. With backing id "k1" and only "k2" listed, the switch shows and the test button does
    // not.
    bool listed = false;
    if (backing)
        for (const ConnectedApp& app : m_store->connections()) listed = listed || app.id == *backing;
    m_controls->setVisible(!m_confirming);
    m_confirm->setVisible(m_confirming);
    m_switchRow->setVisible(backing.has_value());
    m_enabled->setChecked(m_account.enabled);
    m_enabled->setEnabled(!busy);
    m_test->setVisible(listed);
    m_test->setEnabled(!busy);
    m_disconnect->setEnabled(!busy);
    // Refreshed even while hidden, so the question is current when it opens.
    m_prompt->setText(ConnectionRowParts::disconnectPrompt(m_account.email, m_account.services.summary()));
}

} // namespace tolvane
