#pragma once
// "Live activity": a console-style panel over the interaction recorder. From
// the top: the title with "Pause" / "Resume" (the recorder's paused flag,
// shared by every panel), the switch "Report every tap and click" (the
// recorder's `enabled`), a note on what is recorded, "Server dropped N
// events." while the recorder has dropped any, and the list of the recorded
// events newest first (a list model, 100 to 220 points high).
//
// Pause takes the lines on screen first and then pauses the recorder, so the
// list stands still while recording goes on; Resume resumes the recorder and
// lets the list follow it again. A panel made while the recorder is paused
// shows live lines under "Resume". `previewRows` shows three canned lines
// instead of the recorder's (the fixture); a null recorder shows only those.
// `LiveActivityFixtureView` is the panel on canned lines in a "Diagnostics"
// window, dark when its arguments hold "--interaction-telemetry-fixture-dark".
// Main thread.

#include "TolvaneKit/telemetry/LiveActivityLine.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class AccentSwitch;
class DesignLabel;
class InteractionRecorder;
class LiveActivityListView;
class LiveActivityModel;
class TNPillButton;

class LiveActivityView : public QWidget {
    Q_OBJECT
public:
    static constexpr int listMinimumHeight = 100;
    static constexpr int listMaximumHeight = 220;

    LiveActivityView(InteractionRecorder* recorder, bool previewRows, QWidget* parent = nullptr);

    /// The lines shown when nothing is frozen.
    QList<LiveActivityLine> rows() const;
    const std::optional<QList<LiveActivityLine>>& frozenRows() const { return m_frozen; }
    /// "Server dropped N events." for a count of 1 or more.
    static std::optional<QString> droppedText(qint64 count);

    TNPillButton* pauseButton() const { return m_pause; }
    AccentSwitch* reportSwitch() const { return m_switch; }
    QLabel* droppedLine() const;
    LiveActivityListView* list() const { return m_list; }
    LiveActivityModel* model() const { return m_model; }

    /// Pause or Resume, as the button does.
    void togglePause();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<InteractionRecorder> m_recorder;
    bool m_previewRows;
    std::optional<QList<LiveActivityLine>> m_frozen;
    TNPillButton* m_pause = nullptr;
    AccentSwitch* m_switch = nullptr;
    DesignLabel* m_dropped = nullptr;
    LiveActivityListView* m_list = nullptr;
    LiveActivityModel* m_model = nullptr;
};

class LiveActivityFixtureView : public QWidget {
    Q_OBJECT
public:
    static QString darkArgument() { return QStringLiteral("--interaction-telemetry-fixture-dark"); }
    static QString lightArgument() { return QStringLiteral("--interaction-telemetry-fixture"); }
    /// Whether the app starts as the fixture alone (either argument given).
    static bool wanted(const QStringList& arguments)
    {
        return arguments.contains(darkArgument()) || arguments.contains(lightArgument());
    }

    explicit LiveActivityFixtureView(const QStringList& arguments, QWidget* parent = nullptr);

    bool isDark() const { return m_dark; }
    LiveActivityView* panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark;
    LiveActivityView* m_panel = nullptr;
};

} // namespace tolvane
