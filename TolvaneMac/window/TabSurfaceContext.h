#pragma once
// What a tab's surface is told about being on screen: whether it is the
// conversation tab in front, whether its transcript counts as shown, and
// whether working animations may run. A hidden tab sees all three false, so
// its conversation store deactivates and its animations pause while its
// widgets survive. One per mounted surface; main thread.

#include <QtCore/QObject>

class QWidget;

namespace tolvane {

class TabSurfaceContext : public QObject {
    Q_OBJECT
public:
    explicit TabSurfaceContext(QObject* parent = nullptr) : QObject(parent) {}

    bool conversationTabActive() const { return m_conversationTabActive; }
    bool chatTranscriptShown() const { return m_chatTranscriptShown; }
    bool workingSurfaceVisible() const { return m_workingSurfaceVisible; }

    /// Emits `changed` only when a value differs.
    void set(bool conversationTabActive, bool chatTranscriptShown, bool workingSurfaceVisible);

Q_SIGNALS:
    void changed();

private:
    bool m_conversationTabActive = false;
    bool m_chatTranscriptShown = false;
    bool m_workingSurfaceVisible = false;
};

/// Shows only the selected tab: a hidden surface is not drawn, takes no
/// input, leaves the accessibility tree (a hidden widget does all three) and
/// its context says it is inactive.
namespace MacOpenTabVisibility {
void apply(QWidget* surface, TabSurfaceContext* context, bool shown, bool surfaceVisible);
} // namespace MacOpenTabVisibility

} // namespace tolvane
