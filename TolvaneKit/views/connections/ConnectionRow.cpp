/*
 * Shows one connection and turns its controls into calls on the store. The switch, the test and
 * the confirmed removal go through `run`, which starts a task for the connection's id; the store's
 * `changed` signal then leads to `sync`, which refills the row from the record and from what the
 * store holds under that id. The question before a disconnect is the row's own state, kept in
 * `m_confirming`. `changed` doesn't replace the record: a new one comes in through
 * `setConnection`.
 */
#include "TolvaneKit/views/connections/ConnectionRow.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/views/connections/ConnectionRowParts.h"
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The header declares the kind as a plain int, which leaves these values private to this file.
enum ConnectionRowCall { connectionRowSwitch, connectionRowTest, connectionRowRemove };

QPushButton* connectionRowButton(const QString& text, const QString& id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ConnectionRow::ConnectionRow(ConnectedApp connection, ConnectionsStore* store, QWidget* parent)
    : QWidget(parent)
    , m_connection(std::move(connection))
    , m_store(store)
{
    setObjectName(QStringLiteral("connection-row-") + m_connection.id);
    auto* column = new QVBoxLayout(this);
    auto* actions = new QWidget(this);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(6);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"), actions);
    m_enabled->setObjectName(QStringLiteral("connection-enabled-") + m_connection.id);
    // `clicked` comes from the user and not from `setChecked`, so the `setChecked` calls here and
    // in `sync` can't start another request.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        // The tick goes back to what the record says until a new record arrives. With an enabled
        // record, a click gives `on` as false, the box is ticked again, and the store is asked to
        // disable.
        m_enabled->setChecked(m_connection.enabled);
        run(QStringLiteral("connection switch"), on, connectionRowSwitch);
    });
    actionColumn->addWidget(m_enabled);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_test = connectionRowButton(QStringLiteral("Test"), QStringLiteral("connection-test-") + m_connection.id, actions);
    connect(m_test, &QPushButton::clicked, this, [this] { run(QStringLiteral("connection test"), false, connectionRowTest); });
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    m_disconnect = connectionRowButton(QStringLiteral("Disconnect"), QStringLiteral("connection-disconnect-") + m_connection.id, actions);
    // The first click only opens the question; nothing is sent to the store until the second
    // "Disconnect" is pressed.
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        m_confirming = true;
        sync();
    });
    buttons->addWidget(m_disconnect);
    actionColumn->addLayout(buttons);

    m_confirm = new QWidget(actions);
    auto* confirm = new QVBoxLayout(m_confirm);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(6);
    m_prompt = ConnectionsViewParts::text(QString(), DesignFont::system(12), RedesignPalette::text, m_confirm);
    confirm->addWidget(m_prompt);
    auto* confirmButtons = new QHBoxLayout;
    confirmButtons->setSpacing(12);
    auto* yes = connectionRowButton(QStringLiteral("Disconnect"), QStringLiteral("connection-confirm-disconnect-") + m_connection.id, m_confirm);
    connect(yes, &QPushButton::clicked, this, [this] {
        // The question is closed before the call starts, so the row shows its normal buttons again
        // while the removal runs.
        m_confirming = false;
        sync();
        run(QStringLiteral("connection removal"), false, connectionRowRemove);
    });
    confirmButtons->addWidget(yes);
    auto* keep = connectionRowButton(QStringLiteral("Keep"), QStringLiteral("connection-keep-") + m_connection.id, m_confirm);
    connect(keep, &QPushButton::clicked, this, [this] {
        m_confirming = false;
        sync();
    });
    confirmButtons->addWidget(keep);
    confirmButtons->addStretch(1);
    confirm->addLayout(confirmButtons);
    actionColumn->addWidget(m_confirm);

    // `RowLook` puts `actions` into the column and must exist before the first `sync`, which fills
    // the row through it.
    m_look = std::make_unique<ConnectionRowParts::RowLook>(this, column, actions);
    if (store) connect(store, &ConnectionsStore::changed, this, &ConnectionRow::sync);
    sync();
}

// Defined here, where `RowLook` is a complete type; the header only declares it, and the
// `unique_ptr` couldn't delete it there.
ConnectionRow::~ConnectionRow() = default;

void ConnectionRow::setConnection(ConnectedApp connection)
{
    // `m_confirming` is left alone, so a fresh record doesn't close a question the owner is still
    // reading.
    m_connection = std::move(connection);
    sync();
}

void ConnectionRow::run(const QString& what, bool enable, int kind)
{
    if (!m_store) return;
    // The task works on these copies and doesn't capture the row, so the row may be deleted while
    // the call is running. The store is the task's owner and is tested again when the task begins.
    QPointer<ConnectionsStore> store = m_store;
    const QString id = m_connection.id;
    OwnedTask::start(store, what, [store, id, enable, kind](CancellationToken token) -> QCoro::Task<void> {
        if (!store) co_return;
        if (kind == connectionRowSwitch) co_await store->setEnabled(id, enable, token);
        else if (kind == connectionRowTest) co_await store->test(id, token);
        else co_await store->remove(id, token);
    });
}

void ConnectionRow::sync()
{
    // Without a store the row keeps what it last showed.
    if (!m_store) return;
    // Busy is looked up by id, so a call on one connection doesn't lock the controls of the
    // others.
    const bool busy = m_store->busy().contains(m_connection.id);
    ConnectionRowParts::Shown shown;
    shown.title = m_connection.account;
    shown.enabled = m_connection.enabled;
    shown.lastError = m_connection.lastError;
    for (const QString& app : m_connection.apps) shown.chips.append(ConnectedApp::appName(app));
    shown.busy = busy;
    // Asking `contains` first keeps the optional empty when no test has been recorded, where
    // `value` alone would give an empty list that looks like a result.
    if (m_store->checks().contains(m_connection.id)) shown.checks = m_store->checks().value(m_connection.id);
    if (m_store->rowErrors().contains(m_connection.id)) shown.rowError = m_store->rowErrors().value(m_connection.id);
    m_look->show(shown);
    m_enabled->setChecked(m_connection.enabled);
    m_enabled->setEnabled(!busy);
    m_test->setEnabled(!busy);
    m_disconnect->setVisible(!m_confirming);
    m_disconnect->setEnabled(!busy);
    m_confirm->setVisible(m_confirming);
    m_prompt->setText(ConnectionRowParts::disconnectPrompt(m_connection.account, ConnectedApp::summary(m_connection.apps)));
}

} // namespace tolvane
