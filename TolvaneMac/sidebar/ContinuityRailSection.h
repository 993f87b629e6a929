#pragma once
// The rail's session restore section: the sessions the home server is still
// reconnecting after a machine restart, or could not bring back, one caption
// line each under a small heading. Worker and automation sessions show only
// when the host includes them. Hidden when there is nothing to show.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace tolvane {

class ContinuityRailSection : public QWidget {
    Q_OBJECT
public:
    explicit ContinuityRailSection(QWidget* parent = nullptr);

    void setSessions(QList<ContinuitySessionState> sessions);
    void setIncludeWorkersAndAutomation(bool include);
    /// The lines shown now.
    QStringList lines() const;

private:
    void rebuild();

    QList<ContinuitySessionState> m_sessions;
    bool m_include = false;
    QVBoxLayout* m_layout;
    QStringList m_lines;
};

} // namespace tolvane
