#include "TolvaneMac/sidebar/RailLoadGate.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane {

RailLoadGate::RailLoadGate(Clock& clock, double budgetSeconds, QString endpoint, QObject* parent)
    : QObject(parent), m_clock(clock), m_budget(budgetSeconds), m_endpoint(std::move(endpoint))
{
}

void RailLoadGate::begin(bool quiet)
{
    if (!quiet) m_progress.start(std::max(0.1, m_budget), m_clock.uptimeMs());
    Q_EMIT changed();
}

void RailLoadGate::succeed(bool quiet)
{
    Q_UNUSED(quiet);
    m_policy.record(RailErrorPolicy::Outcome::success(), m_clock.uptimeMs());
    if (m_progress.isRunning()) m_progress.succeed();
    m_progress.reset();
    m_notice.reset();
    Q_EMIT changed();
}

void RailLoadGate::fail(const QString& text, const QString& subject)
{
    const std::optional<QString> shown = m_policy.record(RailErrorPolicy::Outcome::failure(text), m_clock.uptimeMs());
    if (m_progress.isRunning()) m_progress.fail(text);
    m_progress.reset();
    if (shown) m_notice = QStringLiteral("Couldn't reach %1: %2").arg(subject, *shown);
    Q_EMIT changed();
}

} // namespace tolvane
