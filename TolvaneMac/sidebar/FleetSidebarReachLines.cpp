/*
 * Shows a small line for each machine that is slow or offline, with a coloured dot and a Retry
 * button. setLines turns the lines into texts, compares them with those on show and rebuilds the
 * rows only when they differ. The buttons do no searching themselves: they emit retryRequested and
 * leave the rest to the owner.
 */
#include "TolvaneMac/sidebar/FleetSidebarReachLines.h"

#include "TolvaneMac/sidebar/MacMachineConnection.h"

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

// A line that is not slow counts as offline; there is no third state. An owner displayed as
// "Studio" with `slow` false gives "Studio is offline".
QString FleetSidebarReachLines::text(const MachineReachLine& line)
{
    const QString name = MachineID(line.owner).displayName();
    return line.slow ? name + QStringLiteral(" is slow to answer") : name + QStringLiteral(" is offline");
}

void FleetSidebarReachLines::setLines(const QList<MachineReachLine>& lines)
{
    QStringList texts;
    for (const MachineReachLine& line : lines) texts.append(text(line));
    // Unchanged texts keep their rows, so a repeated result does not rebuild the buttons under the
    // pointer.
    if (texts == m_texts) return;
    m_texts = texts;
    // takeAt() hands over the item but not its widget, so both are deleted. Deleting the row
    // widget takes its dot, label and button with it.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& t = texts.at(i);
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // The machine's status dot, by the same line of text.
        auto* dot = new QLabel(QStringLiteral("\u25CF"), row);
        dot->setObjectName(QStringLiteral("rail-machine-dot"));
        // `texts` was filled with one entry per line in the same order, so index `i` names the
        // same machine in both lists.
        const QColor tint = MacMachineConnection::dotColor(t, MachineID(lines.at(i).owner));
        dot->setStyleSheet(QStringLiteral("color: %1;").arg(tint.name()));
        dot->setProperty("dotColor", tint);
        h->addWidget(dot);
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
