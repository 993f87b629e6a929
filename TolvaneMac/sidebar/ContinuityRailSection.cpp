#include "TolvaneMac/sidebar/ContinuityRailSection.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ContinuityRailSection::ContinuityRailSection(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("rail-restore-section"));
    m_layout->setContentsMargins(12, 4, 12, 4);
    m_layout->setSpacing(2);
    hide();
}

void ContinuityRailSection::setSessions(QList<ContinuitySessionState> sessions)
{
    if (sessions == m_sessions) return;
    m_sessions = std::move(sessions);
    rebuild();
}

void ContinuityRailSection::setIncludeWorkersAndAutomation(bool include)
{
    if (include == m_include) return;
    m_include = include;
    rebuild();
}

QStringList ContinuityRailSection::lines() const
{
    return m_lines;
}

void ContinuityRailSection::rebuild()
{
    QStringList lines;
    for (const ContinuitySessionState& s : m_sessions) {
        using K = ContinuitySessionState::Kind;
        if (s.state.kind != K::reconnecting && s.state.kind != K::failed) continue;
        if (!m_include && s.type && *s.type != SessionType::main) continue;
        const QString title = s.title.value_or(s.id);
        const QString what = s.state.kind == K::failed ? s.reasonText.value_or(QStringLiteral("Could not be restored"))
                                                       : QStringLiteral("Reconnecting…");
        lines.append(title + QStringLiteral(" — ") + what);
    }
    if (lines == m_lines) return;
    m_lines = lines;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (lines.isEmpty()) {
        hide();
        return;
    }
    auto* heading = new QLabel(QStringLiteral("Session restore"), this);
    QFont bold = heading->font();
    bold.setPixelSize(11);
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    m_layout->addWidget(heading);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont caption = label->font();
        caption.setPixelSize(11);
        label->setFont(caption);
        m_layout->addWidget(label);
    }
    show();
}

} // namespace tolvane
