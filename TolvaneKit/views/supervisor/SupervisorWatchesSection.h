#pragma once
// The "Persistent live watches" section of a supervisor panel: what watches
// do, a button that watches the chosen target session, the store's error,
// loading and empty states, and one card per watch. While it is shown it
// polls the store every 10 seconds (from the end of each refresh); the
// store's operations run as tasks of the store, so a change survives the
// section. Main thread.

#include "TolvaneKit/models/supervisor/SupervisorSession.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGroupBox>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class CancellationToken;
class Clock;
class SupervisorWatchCard;
class SupervisorWatchStore;
class SymbolLabel;

class SupervisorWatchesSection : public QGroupBox {
    Q_OBJECT
public:
    static constexpr qint64 pollPeriodMs = 10'000;

    SupervisorWatchesSection(SupervisorWatchStore& store, std::optional<SupervisorSession> target, Clock& clock,
                             QWidget* parent = nullptr);
    ~SupervisorWatchesSection() override;

    QPushButton* targetButton() const { return m_targetButton; }
    QList<SupervisorWatchCard*> cards() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply();
    void stopPolling();

    QPointer<SupervisorWatchStore> m_store;
    std::optional<SupervisorSession> m_target;
    Clock& m_clock;
    QLabel* m_explanation;
    QPushButton* m_targetButton = nullptr;
    SymbolLabel* m_error;
    QLabel* m_loading;
    QLabel* m_empty;
    QVBoxLayout* m_cards;
    std::unique_ptr<CancellationToken> m_poll;
};

} // namespace tolvane
