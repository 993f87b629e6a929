#include "TolvaneMac/sidebar/FleetSidebarReachLines.h"

#include "TolvaneKit/models/MachineID.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

FleetSidebarReachLines::FleetSidebarReachLines(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("rail-reach-lines"));
    m_layout->setContentsMargins(12, 0, 12, 2);
    m_layout->setSpacing(2);
    hide();
}

QString FleetSidebarReachLines::text(const MachineReachLine& line)
{
    const QString name = MachineID(line.owner).displayName();
    return line.slow ? name + QStringLiteral(" is slow to answer") : name + QStringLiteral(" is offline");
}

void FleetSidebarReachLines::setLines(const QList<MachineReachLine>& lines)
{
    QStringList texts;
    for (const MachineReachLine& line : lines) texts.append(text(line));
    if (texts == m_texts) return;
    m_texts = texts;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& t : texts) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(t, row);
        label->setTextFormat(Qt::PlainText);
        QFont caption = label->font();
        caption.setPixelSize(11);
        label->setFont(caption);
        h->addWidget(label, 1);
        auto* retry = new QPushButton(QStringLiteral("Retry"), row);
        retry->setObjectName(QStringLiteral("rail-reach-retry"));
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QPushButton::clicked, this, &FleetSidebarReachLines::retryRequested);
        h->addWidget(retry);
        m_layout->addWidget(row);
    }
    setVisible(!texts.isEmpty());
}

} // namespace tolvane
