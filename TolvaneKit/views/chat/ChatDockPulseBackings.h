#pragma once
// The working-pulse backings of a chat dock: one `WorkingPulseSurface` filling
// the dock behind everything it holds ("conversation-dock-pulse"), and one
// behind each chip row it is given, cut to a rounded rectangle of radius 14
// and inset by 12 points at the sides ("conversation-dock-chip-pulse"),
// shown while the row is. They take their pulse from the coordinator a view
// above the dock publishes, so they change colour with every other pulse
// surface of the conversation. (The dock of this desktop is never lifted
// above the bottom edge, so there is no lift backing to draw.) Main thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class WorkingPulseSurface;

class ChatDockPulseBackings : public QObject {
    Q_OBJECT
public:
    static constexpr double chipRadius = 14;
    static constexpr double chipInset = 12;

    /// Puts the backings into `dock` (which stops filling its own background).
    explicit ChatDockPulseBackings(QWidget* dock);

    /// Puts a chip backing behind `row`, a child of the dock.
    void addChipRow(QWidget* row);

    WorkingPulseSurface* dockSurface() const { return m_dockSurface; }
    QList<WorkingPulseSurface*> chipSurfaces() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_dock;
    WorkingPulseSurface* m_dockSurface;
    QList<QPair<QPointer<QWidget>, WorkingPulseSurface*>> m_chips;
};

} // namespace tolvane
