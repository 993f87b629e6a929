#pragma once
// One run of tool and thinking steps in a transcript, shown as a capsule
// with a one-line summary ("chat-activity-group-chip") that expands, on a
// click, into the run's steps: the newest 10 and "Show all N" until that is
// pressed, then all of them, followed by the receipts that arrived inside the
// run ("Input received" when empty). Chips start expanded when the
// "chat.showToolSteps" setting is on; a clicked chip keeps the owner's own
// choice. Only the trailing chip, while the agent works, is live: it shows
// the working line and its label breathes (opacity 1 to 0.6 over 1 s) on the
// injected clock while the animation gate allows. A click that opens or
// closes the chip or one of its steps turns that chevron over 0.15 s
// (ease-in-out, on the injected clock). The steps are drawn, not
// built as widgets: painting an expanded chip costs the steps on screen.
// State lives in `ChatActivityChipStates` (the widget is recycled).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ChatActivityGroup.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace tolvane {

class ChatActivityChipStates;
class ChatActivityDisclosure;
class Clock;
class WorkingAnimationGate;

class ChatActivityGroupChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int topPadding = 4;
    static constexpr int headerHeight = 28;
    static constexpr int rowSpacing = 2;
    static constexpr int receiptHeight = 18;
    static constexpr int showAllHeight = 22;
    static constexpr double pulseLowOpacity = 0.6;
    static constexpr qint64 pulseDurationMs = 1000;

    ChatActivityGroupChip(ChatActivityChipStates* states, Clock* clock, WorkingAnimationGate* gate,
                          QWidget* parent = nullptr);
    ~ChatActivityGroupChip() override;

    void setGroup(const ChatActivityGroup& group);
    const std::optional<ChatActivityGroup>& group() const { return m_group; }

    bool isExpanded() const;
    bool isLive() const;
    /// The label breathes now (live and animations allowed).
    bool isPulsing() const { return m_pulsing; }
    /// The header's line: the working line when live, else the summary.
    QString headerText() const;
    /// Ids of the listed steps, in order (empty while collapsed).
    QStringList shownStepIDs() const;
    bool showsShowAll() const;
    QString showAllTitle() const;
    QStringList receiptTexts() const;

    /// The header chevron's turn in degrees now (0 closed, 90 open, between while it eases).
    double chevronAngle() const;
    /// A listed step's chevron turn in degrees now.
    double stepChevronAngle(const QString& eventID) const;
    /// A chevron is turning now.
    bool isEasing() const { return !m_turns.isEmpty(); }

    QRect headerRect() const;
    /// The step's header line, in chip coordinates; empty when not listed.
    QRect stepHeaderRect(const QString& eventID) const;
    QRect showAllRect() const;
    /// Steps drawn since the last reset (benchmarks).
    int builtRows() const { return m_builtRows; }
    void resetBuiltRows() { m_builtRows = 0; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    /// The chip's height may have changed (the transcript measures again).
    void resized(const QString& groupID);
    /// "Open full message" of a step.
    void openFullText(const QString& title, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout {
        int width = -1;
        qsizetype first = 0;
        std::vector<int> tops; // per listed step
        std::vector<int> heights;
        int receiptsTop = 0;
        int showAllTop = -1;
        int total = 0;
    };
    const Layout& layout(int width) const;
    ChatActivityDisclosure disclosure(qsizetype index) const;
    void invalidate();
    void follow(const QString& groupID);
    void syncPulse();
    void syncAccessibility();
    /// The header's line and its width, computed once per group or working change.
    void recomputeHeader();
    /// Starts easing the chevron of `key` ("" the header, else a step's event id) from `fromAngle`.
    void startTurn(const QString& key, double fromAngle);
    std::optional<double> turningAngle(const QString& key, bool expanded) const;
    bool stepOpen(const QString& eventID) const;

    QPointer<ChatActivityChipStates> m_states;
    Clock* m_clock;
    QPointer<WorkingAnimationGate> m_gate;
    std::optional<ChatActivityGroup> m_group;
    mutable Layout m_layout;
    mutable int m_builtRows = 0;
    QString m_headerText;
    int m_headerTextWidth = 0;
    bool m_pulsing = false;
    CancellationToken m_pulse = CancellationToken::none();
    struct Turn {
        double from = 0;
        qint64 startMs = 0;
    };
    /// Chevrons turning now, of `m_turnsGroup` only.
    QHash<QString, Turn> m_turns;
    QString m_turnsGroup;
    CancellationToken m_ease = CancellationToken::none();
    bool m_easeRunning = false;
};

} // namespace tolvane
