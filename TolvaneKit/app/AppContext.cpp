/*
 * Builds the long-lived objects that stores and views share, and answers a few lookups that need
 * the current catalogue. The constructor moves the given parts in, stops the program if a required
 * one is absent, and then creates its own objects in dependency order. Several of them receive raw
 * pointers to others made here or to the given parts, so the order of creation, and of the members
 * in the class, matters. The connection network monitor stands apart, being created when first
 * asked for.
 */
#include "TolvaneKit/app/AppContext.h"

#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/stores/pages/PageMetadataCache.h"
#include "TolvaneKit/stores/askcards/AskCardRecords.h"
#include "TolvaneKit/stores/pages/PagesIdentity.h"
#include "TolvaneKit/components/CLIBrandColor.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/rudez/SessionRudezCache.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionWorkspaceSurfaceStore.h"
#include "TolvaneKit/stores/header/SessionRailToggleSlot.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/stores/organizer/SessionJumpBackTracker.h"
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/models/chat/ChatRowLabel.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/diagnostics/ConnectionNetworkMonitor.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

namespace tolvane {

AppContext::AppContext(Parts parts)
    : m_parts(std::move(parts))
{
    // Runs before the lines below dereference `clock`, `errors` and `appearance`. `makeAPI`, the
    // instant-load store and the two file names are not tested, because each has a fallback.
    if (!(m_parts.clock && m_parts.appearance && m_parts.recorder && m_parts.catalog && m_parts.errors
          && m_parts.platform.isComplete()))
        qFatal("AppContext: a part is missing");
    // A given `makeAPI` wins over `api`, the same choice `api()` makes, so the registry and other
    // callers talk to the same server.
    m_machines = m_parts.makeAPI ? std::make_unique<MachineRegistryStore>(MachineRegistryStore::fetchPerUse(m_parts.makeAPI))
                                 : std::make_unique<MachineRegistryStore>(m_parts.api);
    if (!m_parts.instantLoad) m_parts.instantLoad = InstantLoadStore::create(QString()); // keeps no copies
    // Preferences and the notification hub come before the rail sort settings, dictation words and
    // pages identity that borrow them. The class declares them earlier too, so at destruction the
    // borrowers go first.
    m_preferences = std::make_unique<Preferences>();
    m_notifications = std::make_unique<NotificationHub>();
    m_sessionTitles = std::make_unique<SessionTitleBook>();
    m_jumpBack = std::make_unique<SessionJumpBackTracker>();
    m_restartProgress = std::make_unique<RestartProgressCenter>();
    m_railSort = std::make_unique<RailSortSettings>(m_preferences.get(), m_notifications.get());
    m_railErrors = std::make_unique<RailConnectionErrorReporter>(m_parts.errors->throttle(), m_parts.clock);
    m_railFilter = std::make_unique<RailFilterSettings>();
    m_settingsLink = std::make_unique<SettingsV2DeepLink>();
    m_animationGate = std::make_unique<WorkingAnimationGate>(m_parts.clock);
    m_dictationWords = std::make_unique<DictationWordsCache>(m_preferences.get());
    m_rudez = std::make_unique<SessionRudezCache>();
    m_surfaces = std::make_unique<SessionWorkspaceSurfaceStore>();
    m_railToggle = std::make_unique<SessionRailToggleSlot>();
    m_pageMetadata = std::make_unique<PageMetadataCache>(m_parts.clock);
    m_askCardRecords = std::make_unique<AskCardRecords>();
    // Needs the page metadata cache created above; moved before it, this line would pass a null
    // pointer.
    m_pagesIdentity = std::make_unique<PagesIdentity>(m_notifications.get(), m_pageMetadata.get());
    m_computerLink = std::make_unique<ComputerDeepLink>();
    m_settingsStatus = std::make_unique<SettingsStatusPrefetch>(*m_parts.clock, m_parts.settingsStatusFile);
    m_traceRing = std::make_shared<ConnectionTraceRing>(m_parts.traceRingFile);
    m_parts.appearance->followPortal(m_parts.platform.colorScheme.get());
}

// Defaulted here because the header merely forward-declares the owned types, and `unique_ptr`
// needs complete types to delete them.
AppContext::~AppContext() = default;

ConnectionNetworkMonitor& AppContext::connectionNetwork() const
{
    // The member is mutable so that this const getter can fill it. There is no lock, which relies
    // on the main-thread rule.
    if (!m_connectionNetwork) m_connectionNetwork = std::make_unique<ConnectionNetworkMonitor>();
    return *m_connectionNetwork;
}

// The catalogue is read on each call, so the colour follows whatever the store holds by then.
QColor AppContext::brandColor(const CLIKind& kind) const
{
    return CLIBrandColor::of(kind, m_parts.catalog->catalog());
}

QString AppContext::cliLabel(const QString& cli) const
{
    return ChatRowLabel::cliName(cli, m_parts.catalog->catalog());
}

} // namespace tolvane
