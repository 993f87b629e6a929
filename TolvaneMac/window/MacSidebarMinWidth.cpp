#include "TolvaneMac/window/MacSidebarMinWidth.h"

#include "TolvaneMac/window/MainWindowTabs.h"

#include <QtCore/QEvent>
#include <QtWidgets/QSplitter>

#include <cmath>

namespace tolvane {

MacSidebarMinWidth::MacSidebarMinWidth(QSplitter* splitter, double minimum)
    : QObject(splitter)
    , m_splitter(splitter)
    , m_minimum(minimum)
{
    connect(splitter, &QSplitter::splitterMoved, this, [this] { enforce(); });
    splitter->installEventFilter(this);
}

bool MacSidebarMinWidth::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize) enforce();
    return QObject::eventFilter(watched, event);
}

bool MacSidebarMinWidth::enforce()
{
    if (m_correcting || !m_splitter || m_splitter->count() < 2 || m_splitter->orientation() != Qt::Horizontal)
        return false;
    QList<int> sizes = m_splitter->sizes();
    const double width = sizes.value(0);
    const std::optional<double> corrected = MainWindowTabs::sidebarCorrection(width, m_minimum);
    if (!corrected) return false;
    m_correcting = true;
    const int target = int(std::ceil(*corrected));
    const int total = sizes[0] + sizes[1];
    sizes[0] = target;
    sizes[1] = std::max(0, total - target);
    m_splitter->setSizes(sizes);
    m_correcting = false;
    ++m_corrections;
    return true;
}

} // namespace tolvane
