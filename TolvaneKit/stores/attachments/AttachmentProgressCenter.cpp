/*
 * Holds progress and failure separately per id, so a failed upload keeps the progress it had
 * reached. The signal carries no id and is emitted only when a stored value or mark really
 * changed; an unknown id reads as 0 and not failed.
 */
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

AttachmentProgressCenter& AttachmentProgressCenter::shared()
{
    static AttachmentProgressCenter center;
    return center;
}

void AttachmentProgressCenter::update(const QString& id, double progress)
{
    if (!std::isfinite(progress)) progress = 0;
    const auto stored = m_progress.constFind(id);
    // With 0.6 stored, a report of 0.4 stays at 0.6 and one of 1.3 becomes 1. An id seen for the
    // first time is stored even at 0.
    const double p = std::min(std::max(stored != m_progress.cend() ? *stored : 0.0, progress), 1.0);
    bool touched = false;
    if (stored == m_progress.cend() || *stored != p) {
        m_progress.insert(id, p);
        touched = true;
    }
    if (m_failed.remove(id)) touched = true;
    if (touched) Q_EMIT changed();
}

void AttachmentProgressCenter::fail(const QString& id)
{
    if (m_failed.contains(id)) return;
    m_failed.insert(id);
    Q_EMIT changed();
}

void AttachmentProgressCenter::clear(const QString& id)
{
    const bool a = m_progress.remove(id) > 0;
    const bool b = m_failed.remove(id);
    if (a || b) Q_EMIT changed();
}

double AttachmentProgressCenter::value(const std::optional<QString>& id) const
{
    return id ? m_progress.value(*id, 0.0) : 0.0;
}

bool AttachmentProgressCenter::didFail(const std::optional<QString>& id) const
{
    return id && m_failed.contains(*id);
}

} // namespace tolvane
