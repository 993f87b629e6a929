#pragma once
// The block under the session list that explains missing sessions: one
// `MachineNotAnsweringLine` per slow machine and per machine that has not
// answered for up to 60 s, and one `OfflineMachinesLine` for the machines
// that have not answered for longer. Machines the owner hid ("Hide until it
// comes back online", kept under "tn-offline-hidden") appear nowhere unless
// they answer slowly. While some line can still change (a line that may move
// into the group, a slow line's counter) and the surface is visible and the
// animation gate is open, the block redraws once a second on the injected
// clock; otherwise only when it is told something changed. Nothing at all
// shows without lines.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineReachLine.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace tolvane {

class Clock;
class Preferences;
class WorkingAnimationGate;

class MachineReachLines : public QWidget {
    Q_OBJECT
public:
    using Name = std::function<QString(const QString& machine)>;

    /// `preferences` keeps the hidden machines (null: the application's
    /// settings); `gate` may be null (always open).
    MachineReachLines(Clock* clock, Name name, Preferences* preferences = nullptr, WorkingAnimationGate* gate = nullptr,
                      QWidget* parent = nullptr);
    ~MachineReachLines() override;

    void setLines(QList<MachineReachLine> lines);
    const QList<MachineReachLine>& lines() const { return m_lines; }
    void setSurfaceVisible(bool visible);
    /// Draws again as of the clock's now (the hidden set is read afresh).
    void refresh();

    /// The texts shown now, lines first, then the group.
    QStringList texts() const;
    /// Whether the block ticks now.
    bool ticking() const { return m_ticking; }

    /// Single lines and the group at `now` for the hidden set `hidden`.
    struct Division {
        QList<MachineReachLine> single;
        QList<MachineReachLine> group;
    };
    static Division divide(const QList<MachineReachLine>& lines, const QSet<QString>& hidden, const QDateTime& now);

Q_SIGNALS:
    void retryRequested();

private:
    void hideGroup(const QList<MachineReachLine>& group);
    bool wantsTicks(const QDateTime& now) const;
    void updateTicking();

    Clock* m_clock;
    Name m_name;
    std::unique_ptr<Preferences> m_ownPreferences;
    Preferences* m_preferences;
    WorkingAnimationGate* m_gate;
    QList<MachineReachLine> m_lines;
    bool m_surfaceVisible = true;
    bool m_ticking = false;
    CancellationToken m_tick;
    QVBoxLayout* m_column;
    QStringList m_texts;
};

} // namespace tolvane
