/*
 * Creates the input monitor, the hang reporter and the typing sampler as its own children on the
 * context's recorder, and switches them on in `start`.
 */
#include "TolvaneMac/telemetry/InteractionTelemetry.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneMac/telemetry/MacInteractionMonitor.h"
#include "TolvaneMac/telemetry/MainThreadHangReporter.h"
#include "TolvaneMac/telemetry/TypingLatencySampler.h"

namespace tolvane {

InteractionTelemetry::InteractionTelemetry(AppContext& context, QObject* parent)
    : QObject(parent)
    , m_monitor(new MacInteractionMonitor(&context.recorder(), &context.clock(), this))
    , m_hangs(new MainThreadHangReporter(&context.recorder(), {}, this))
    , m_typing(new TypingLatencySampler(&context.recorder(), &context.clock(), {}, this))
{
}

InteractionTelemetry::~InteractionTelemetry()
{
    // Children are deleted after this body, so the shared pointer is cleared while the sampler
    // still exists; another sampler installed since then stays.
    if (TypingLatencySampler::installed() == m_typing) TypingLatencySampler::setInstalled(nullptr);
}

void InteractionTelemetry::start()
{
    m_monitor->install();
    m_hangs->start();
    TypingLatencySampler::setInstalled(m_typing);
}

} // namespace tolvane
