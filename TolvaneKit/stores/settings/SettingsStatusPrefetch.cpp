#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane {

SettingsStatusPrefetch::SettingsStatusPrefetch(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

std::optional<SettingsStatusCopy> SettingsStatusPrefetch::saved() const
{
    if (!m_saved || m_saved->account != m_account) return std::nullopt;
    return m_saved;
}

void SettingsStatusPrefetch::record(const SettingsStatusCopy::PreparedAnswers& answers, int generation, bool)
{
    if (generation != m_generation) return;
    SettingsStatusCopy copy;
    copy.matrix = answers.matrix;
    for (const auto& [id, status] : answers.machines) copy.machines.append({id, status});
    copy.savedAt = m_clock.now();
    copy.account = m_account;
    m_saved = std::move(copy);
    Q_EMIT savedChanged();
}

void SettingsStatusPrefetch::setAccount(std::optional<QString> account)
{
    if (account == m_account) return;
    m_account = std::move(account);
    ++m_generation;
    if (m_saved && m_saved->account != m_account) {
        m_saved.reset();
        Q_EMIT savedChanged();
    }
}

void SettingsStatusPrefetch::clear()
{
    ++m_generation;
    if (!m_saved) return;
    m_saved.reset();
    Q_EMIT savedChanged();
}

} // namespace tolvane
