#include "TolvaneKit/app/AppContext.h"

#include "TolvaneKit/components/CLIBrandColor.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/ChatRowLabel.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

namespace tolvane {

AppContext::AppContext(Parts parts)
    : m_parts(std::move(parts))
{
    if (!(m_parts.clock && m_parts.appearance && m_parts.recorder && m_parts.catalog && m_parts.errors
          && m_parts.platform.isComplete()))
        qFatal("AppContext: a part is missing");
    m_machines = std::make_unique<MachineRegistryStore>(m_parts.api);
    m_parts.appearance->followPortal(m_parts.platform.colorScheme.get());
}

AppContext::~AppContext() = default;

QColor AppContext::brandColor(const CLIKind& kind) const
{
    return CLIBrandColor::of(kind, m_parts.catalog->catalog());
}

QString AppContext::cliLabel(const QString& cli) const
{
    return ChatRowLabel::cliName(cli, m_parts.catalog->catalog());
}

} // namespace tolvane
