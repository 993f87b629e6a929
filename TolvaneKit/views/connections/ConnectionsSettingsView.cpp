/*
 * Builds the page for connecting a Google account and owns the two stores behind it, one for
 * connections and one for the gcloud tool. Showing the page, coming back to its window and the
 * Retry and Refresh buttons lead to `refreshAll`. That loads the connections first, then gcloud,
 * and last hands the first store's cloud state to the second; the two sign-in paths,
 * `connectGoogle` and `applyReturn`, end with the same steps. What the stores report comes back
 * through their signals to `sync` and `syncRows`.
 */
#include "TolvaneKit/views/connections/ConnectionsSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/stores/google/GoogleCloudCLIStore.h"
#include "TolvaneKit/views/connections/ConnectionRow.h"
#include "TolvaneKit/views/connections/GoogleAccountRow.h"
#include "TolvaneKit/views/connections/GoogleClientSection.h"

#include <QtCore/QEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ConnectionsSettingsView::ConnectionsSettingsView(APIClient client, Services services, QWidget* footer, QWidget* parent)
    : QScrollArea(parent)
    , m_store(new ConnectionsStore(client, services.errors, services.webAuth, this))
    , m_gcloud(new GoogleCloudCLIStore(client, services.errors, services.clock, this))
    , m_services(services)
{
    setObjectName(QStringLiteral("connected-apps-page"));
    setAccessibleName(QStringLiteral("Connected apps"));
    setWindowTitle(QStringLiteral("Connected apps"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widgets have to exist before the store's signals are connected and before the first
    // `sync`. The stores are already there, since the sections built here take pointers to them.
    build(footer);
    connect(m_store, &ConnectionsStore::changed, this, &ConnectionsSettingsView::sync);
    connect(m_store, &ConnectionsStore::accountsChanged, this, &ConnectionsSettingsView::syncRows);
    connect(m_store, &ConnectionsStore::connectionsChanged, this, &ConnectionsSettingsView::syncRows);
    if (services.notifications) {
        services.notifications->observe(QString::fromLatin1(GoogleWebAuth::callbackNotification), this, [this](const QVariant& object) {
            // A notification that carries something other than a URL is dropped.
            if (object.typeId() == QMetaType::QUrl) applyReturn(object.toUrl());
        });
    }
    // Brings the widgets in line with the stores before anything has loaded; no request is made
    // until the page is shown.
    sync();
}

ConnectionsSettingsView::~ConnectionsSettingsView() = default;

void ConnectionsSettingsView::build(QWidget* footer)
{
    using namespace ConnectionsViewParts;
    // Made without a parent: `setWidget` at the end of this method gives it to the scroll area,
    // which then owns it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("connected-apps-content"));
    viewport()->setAutoFillBackground(false);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(16, 12, 16, 16);
    m_column->setSpacing(16);

    // 1. Google.
    m_google = new Section(QStringLiteral("google-section"), page);
    m_google->setHeader(QStringLiteral("Google"));
    m_google->setFooter(QStringLiteral("Sign in with Google once to connect Google Drive and Google Cloud across every CLI and machine."));
    m_loadErrorRow = new QWidget(m_google);
    auto* errorRow = new QHBoxLayout(m_loadErrorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(8);
    m_loadError = failureLine(QStringLiteral("connections-load-error"), m_loadErrorRow);
    errorRow->addWidget(m_loadError, 1);
    auto* retry = pill(TNPillButton::Kind::secondary, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"), QStringLiteral("connections-retry"),
                       m_loadErrorRow);
    // Retry repeats the whole load, the same as the Refresh button at the bottom, and not only the
    // part that failed.
    connect(retry, &QAbstractButton::clicked, this, &ConnectionsSettingsView::refreshAll);
    errorRow->addWidget(retry);
    m_google->rows()->addWidget(m_loadErrorRow);
    m_loading = new QWidget(m_google);
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ActivitySpinner(m_loading));
    loading->addWidget(text(QStringLiteral("Loading…"), DesignFont::system(12), SystemColors::secondary, m_loading), 1);
    m_loading->setObjectName(QStringLiteral("connections-loading"));
    m_google->rows()->addWidget(m_loading);
    m_empty = text(QStringLiteral("No Google account connected yet."), DesignFont::system(11), SystemColors::secondary, m_google);
    m_empty->setObjectName(QStringLiteral("connections-empty"));
    m_google->rows()->addWidget(m_empty);
    // An empty place held inside the Google section, between the empty-state line and the next
    // section, for the account rows.
    m_rowColumn = new QVBoxLayout;
    m_rowColumn->setSpacing(10);
    m_google->rows()->addLayout(m_rowColumn);
    m_column->addWidget(m_google);

    // 2. Step 1.
    m_client = new GoogleClientSection(m_store, m_services.opener, m_services.clipboard, page);
    m_column->addWidget(m_client);

    // 3. Step 2.
    m_step2 = new Section(QStringLiteral("google-sign-in-section"), page);
    m_switches = new QWidget(m_step2);
    auto* switches = new QVBoxLayout(m_switches);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(8);
    m_drive = new AccentSwitch(QStringLiteral("Google Drive (attach files and agent Drive tools)"), m_switches);
    m_drive->setObjectName(QStringLiteral("google-include-drive"));
    // `toggled` also fires when code changes the switch, unlike `clicked`, so setting it from the
    // store calls the store's setter again with the same value.
    connect(m_drive, &QAbstractButton::toggled, m_store, &ConnectionsStore::setIncludeDriveInSignIn);
    switches->addWidget(m_drive);
    m_cloud = new AccentSwitch(QStringLiteral("Google Cloud (projects, APIs, and gcloud)"), m_switches);
    m_cloud->setObjectName(QStringLiteral("google-include-cloud"));
    connect(m_cloud, &QAbstractButton::toggled, m_store, &ConnectionsStore::setIncludeCloudInSignIn);
    switches->addWidget(m_cloud);
    m_step2->rows()->addWidget(m_switches);
    m_saveFirst = text(QStringLiteral("Save your Google OAuth client in Step 1 above before connecting your Google account."), DesignFont::system(12),
                       SystemColors::secondary, m_step2);
    m_step2->rows()->addWidget(m_saveFirst);
    m_connectError = failureLine(QStringLiteral("google-connect-error"), m_step2);
    m_step2->rows()->addWidget(m_connectError);
    m_connectNotice = noticeLine(QStringLiteral("google-connect-notice"), m_step2);
    m_step2->rows()->addWidget(m_connectNotice);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_addClientFirst = pill(TNPillButton::Kind::secondary, QStringLiteral("Add the client first"), QStringLiteral("lock.fill"),
                            QStringLiteral("google-add-client-first-button"), m_step2);
    // Made disabled and without a click handler: this pill only tells the owner what has to be
    // done first.
    m_addClientFirst->setEnabled(false);
    buttons->addWidget(m_addClientFirst);
    m_selectService = pill(TNPillButton::Kind::secondary, QStringLiteral("Select a service above"), QStringLiteral("checkmark.circle"),
                           QStringLiteral("google-select-service-first-button"), m_step2);
    // Like the pill before it, a hint and not an action.
    m_selectService->setEnabled(false);
    buttons->addWidget(m_selectService);
    m_connect = pill(TNPillButton::Kind::primary, QStringLiteral("Connect Google"), QStringLiteral("person.badge.key.fill"),
                     QStringLiteral("google-connect-button"), m_step2);
    connect(m_connect, &QAbstractButton::clicked, this, &ConnectionsSettingsView::connectGoogle);
    buttons->addWidget(m_connect);
    // No platform sheet tells this app that the browser tab was closed: the owner ends a waiting sign-in here.
    m_cancelSignIn = pill(TNPillButton::Kind::secondary, QStringLiteral("Cancel sign-in"), QString(), QStringLiteral("google-connect-cancel"), m_step2);
    connect(m_cancelSignIn, &QAbstractButton::clicked, this, [this] {
        // Prefers the session the page was given and falls back to the shared one; with neither,
        // the click does nothing.
        GoogleWebAuth* auth = m_services.webAuth ? m_services.webAuth : GoogleWebAuth::shared();
        if (auth) auth->cancelPending();
    });
    buttons->addWidget(m_cancelSignIn);
    buttons->addStretch(1);
    m_step2->rows()->addLayout(buttons);
    m_column->addWidget(m_step2);

    // 4. Google Cloud.
    GoogleCloudSection::Services cloudServices;
    cloudServices.clipboard = m_services.clipboard;
    cloudServices.opener = m_services.opener;
    cloudServices.clock = m_services.clock;
    m_cloudSection = new GoogleCloudSection(m_gcloud, m_store, cloudServices, page);
    m_column->addWidget(m_cloudSection);

    // 5. Refresh.
    auto* refresh = pill(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), QStringLiteral("connections-refresh"), page);
    connect(refresh, &QAbstractButton::clicked, this, &ConnectionsSettingsView::refreshAll);
    m_column->addWidget(refresh, 0, Qt::AlignLeft);

    // 6. The host's footer.
    if (footer) m_column->addWidget(footer, 0, Qt::AlignLeft);
    // Takes the spare height, so on a tall window the sections stay together at the top instead of
    // spreading out.
    m_column->addStretch(1);
    // Comes last because Qt wants the layout in place before the widget is handed to the scroll
    // area.
    setWidget(page);
}

void ConnectionsSettingsView::refreshAll()
{
    QPointer<ConnectionsStore> store = m_store;
    QPointer<GoogleCloudCLIStore> gcloud = m_gcloud;
    // The task belongs to the page, while the lambda holds only guarded pointers to the stores and
    // doesn't touch the page itself.
    OwnedTask::start(this, QStringLiteral("connected apps refresh"), [store, gcloud](CancellationToken token) -> QCoro::Task<void> {
        // Both stores are needed, so nothing is loaded if either is gone by the time the task
        // begins.
        if (!store || !gcloud) co_return;
        co_await store->refresh(token);
        // A cancel that came during the wait ends the task here, before the next request is sent.
        token.throwIfCancelled();
        co_await gcloud->refresh(false, token);
        token.throwIfCancelled();
        // Must follow both refreshes: it passes on the cloud state just loaded by the first store,
        // and running it earlier would hand over the old one.
        gcloud->applyUnifiedCloud(store->cloud());
    });
}

void ConnectionsSettingsView::connectGoogle()
{
    QPointer<ConnectionsStore> store = m_store;
    QPointer<GoogleCloudCLIStore> gcloud = m_gcloud;
    OwnedTask::start(this, QStringLiteral("google connect"), [store, gcloud](CancellationToken token) -> QCoro::Task<void> {
        if (!store) co_return;
        auto connecting = store->connectWithWebAuthSession(std::nullopt, token);
        const bool ok = co_await std::move(connecting);
        // The cancel is checked before the result is used, so a cancelled sign-in ends here
        // whatever it returned.
        token.throwIfCancelled();
        // A sign-in that did not end well leaves Google Cloud as it was.
        if (!ok || !gcloud) co_return;
        co_await gcloud->refresh(false, token);
        token.throwIfCancelled();
        // The same closing order as in `refreshAll`: gcloud is loaded first, then given the cloud
        // state of the connections store. Keep the two in step when changing either.
        gcloud->applyUnifiedCloud(store->cloud());
    });
}

void ConnectionsSettingsView::applyReturn(const QUrl& link)
{
    // A link that doesn't parse as a sign-in return gives no result and is ignored.
    const std::optional<GoogleCallbackResult> result = GoogleCallbackResult::parse(link);
    // The page's own sign-in takes its return through the session.
    if (!result || m_store->connecting()) return;
    QPointer<ConnectionsStore> store = m_store;
    QPointer<GoogleCloudCLIStore> gcloud = m_gcloud;
    // A plain copy for the lambda, since the task can go on after this method has returned and
    // `result` is gone.
    const GoogleCallbackResult taken = *result;
    OwnedTask::start(this, QStringLiteral("google sign-in return"), [store, gcloud, taken](CancellationToken token) -> QCoro::Task<void> {
        if (!store) co_return;
        co_await store->applyCallbackResult(taken);
        token.throwIfCancelled();
        // No result of the call above is tested, so the gcloud refresh follows whenever that call
        // returns without throwing; only `connectGoogle` makes it depend on success.
        if (!gcloud) co_return;
        co_await gcloud->refresh(false, token);
        token.throwIfCancelled();
        gcloud->applyUnifiedCloud(store->cloud());
    });
}

void ConnectionsSettingsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the application, such as opening the page, loads here.
    if (!event->spontaneous()) refreshAll();
}

void ConnectionsSettingsView::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    const bool active = isActiveWindow();
    // Reloads when the owner comes back to the window, for example from the browser. On opening,
    // `showEvent` has already started a load and `loaded()` is still false, so the activation that
    // follows doesn't start a second one. `m_wasActive` limits this to one reload for each return.
    if (active && !m_wasActive && isVisible() && m_store->loaded()) refreshAll();
    // Stored even when no reload was started, for instance while the page is hidden, so the next
    // change is compared with the window's real last state.
    m_wasActive = active;
}

} // namespace tolvane
