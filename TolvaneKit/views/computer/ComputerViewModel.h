#pragma once
// The model of a Computer screen: reads the status every 3 seconds while the
// screen is shown (the first read at once, then 3 s after each read ends),
// picks the slot shown first (a link's slot, the slot the screen was opened
// for, else `ComputerLabels::pickSlot`), switches slotList, remembers the last
// agent seen on each slot, runs the owner's actions (at most one per slot
// at a time) and keeps the stream of every opened slot connected exactly
// while that slot is "ready". A failed read's message stays through later
// good reads until something replaces it. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/networking/computer/ComputerClient.h"
#include "TolvaneKit/views/computer/ComputerSlotViewers.h"

#include <QtCore/QMap>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class ComputerViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 3000;
    /// One server step of an action: the client, the slot, the task's token.
    using Operation = std::function<QCoro::Task<void>(ComputerClient, qint64, CancellationToken)>;

    ComputerViewModel(ComputerClient client, std::optional<int> openSlot, Clock* clock = nullptr, QObject* parent = nullptr);

    /// Starts the poll loop unless it runs.
    void start();
    void stop();
    bool isPolling() const { return m_poll.has_value(); }
    /// Reads the status once and applies it. Never throws (but for cancellation).
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());

    /// Shows a slot (1 to 3; others ignored) and connects its stream when it is ready.
    void select(int slot);
    /// Shows the slot a link or a notification asked for.
    void open(int slot);

    void turnOn(std::optional<int> slot = std::nullopt);
    void turnOff(std::optional<int> slot = std::nullopt);
    void restart(std::optional<int> slot = std::nullopt);
    void recheckInternet(std::optional<int> slot = std::nullopt);
    /// Takes control (mode "human") or gives it back (mode "agent", or "none").
    void act(const QString& mode, std::optional<ComputerAgent> agent, std::optional<int> slot = std::nullopt);

    const std::optional<ComputerStatus>& status() const { return m_status; }
    int activeSlot() const { return m_activeSlot; }
    const QMap<int, ComputerAgent>& rememberedAgents() const { return m_rememberedAgents; }
    const QMap<int, QString>& pending() const { return m_pending; }
    const std::optional<QString>& message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    ComputerSlotViewers& viewers() const { return *m_viewers; }
    const ComputerClient& client() const { return m_client; }

    /// The status of the active slot.
    std::optional<ComputerStatus> current() const;
    /// "Computer N" when the status lists computers, else "Computer".
    QString name(int slot) const;
    std::optional<QString> pendingOp(int slot) const;
    /// Sets the message line (for instance a stream's input failure).
    void setMessage(std::optional<QString> message, bool isError);

Q_SIGNALS:
    void changed();

private:
    void apply(const ComputerStatus& answer);
    void chooseFirstSlot(const ComputerStatus& answer);
    void connectStream(ComputerSlotViewer& viewer);
    void run(const QString& label, int slot, Operation operation, std::optional<QString> success);

    ComputerClient m_client;
    Clock* m_clock;
    ComputerSlotViewers* m_viewers;
    const std::optional<int> m_requestedSlot;
    std::optional<ComputerStatus> m_status;
    int m_activeSlot = 1;
    QMap<int, ComputerAgent> m_rememberedAgents;
    QMap<int, QString> m_pending;
    std::optional<QString> m_message;
    bool m_messageIsError = false;
    bool m_chosenFirstSlot = false;
    std::optional<int> m_linkedSlot;
    std::optional<CancellationToken> m_poll;
};

} // namespace tolvane
