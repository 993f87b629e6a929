/*
 * Shows a row with a dot, a text and a Retry button while the watch reports the server offline.
 * The watch drives the row's visibility through its signal, and Retry calls back into the watch;
 * the row itself keeps no connection state.
 */
#include "TolvaneMac/connection/ServerConnectionLine.h"

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneMac/connection/ServerConnectionWatch.h"
#include "TolvaneMac/sidebar/MacMachineConnection.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {

// One source for the label, the accessible name and the dot's color lookup, so the three stay in
// step.
QString ServerConnectionLine::offlineText()
{
    return MachineID::server().displayName() + QStringLiteral(" is offline");
}

ServerConnectionLine::ServerConnectionLine(FleetSidebarStore& store, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_watch(new ServerConnectionWatch(store, clock, this))
    , m_label(new QLabel(offlineText(), this))
    , m_retry(new QPushButton(QStringLiteral("Retry"), this))
{
    setObjectName(QStringLiteral("rail-server-offline"));
    setAccessibleName(offlineText());
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 0, 12, 2);
    auto* dot = new QLabel(QStringLiteral("\u25CF"), this);
    dot->setObjectName(QStringLiteral("rail-server-dot"));
    const QColor tint = MacMachineConnection::dotColor(offlineText(), MachineID::server());
    // The color's name has the form #rrggbb, so any transparency in the tint is dropped.
    dot->setStyleSheet(QStringLiteral("color: %1;").arg(tint.name()));
    dot->setAccessibleName(QStringLiteral("Offline"));
    line->addWidget(dot);
    m_label->setObjectName(QStringLiteral("rail-server-offline-text"));
    // Keeps markup characters in the display name literal.
    m_label->setTextFormat(Qt::PlainText);
    QFont caption = m_label->font();
    caption.setPixelSize(11);
    m_label->setFont(caption);
    line->addWidget(m_label, 1);
    m_retry->setObjectName(QStringLiteral("rail-server-retry"));
    m_retry->setAccessibleName(QStringLiteral("Retry reaching the home server"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, m_watch, &ServerConnectionWatch::retry);
    line->addWidget(m_retry);
    // Hidden explicitly, so that showing the parent does not reveal the row before the watch
    // reports offline.
    setVisible(false);
    connect(m_watch, &ServerConnectionWatch::offlineChanged, this, &QWidget::setVisible);
}

} // namespace tolvane
