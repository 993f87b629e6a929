#pragma once
// The "Fleet Supervisor" sheet: pending approval cards (approve and run,
// deny, clear finished), the exact target session, what each control does,
// read-only inspection, preview and preflight, persistent watches, approval
// requests to message, hand off or end the target, and the latest result
// with its raw answer to copy. The stores belong to the fleet sheets'
// controller for this presentation; every action runs as a task of its
// store, so closing the sheet cancels none. Server texts are plain text.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/models/supervisor/SupervisorSession.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QFormLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class Clipboard;
class Clock;
class FleetSupervisorStore;
class SupervisorApprovalCardView;
class SupervisorClearFinishedControl;
class SupervisorWatchStore;
class SupervisorWatchesSection;
class SymbolLabel;

class MacFleetSupervisorView : public QWidget {
    Q_OBJECT
public:
    inline static const QString denyReason = QStringLiteral("Denied from Fleet Supervisor on Mac.");

    MacFleetSupervisorView(std::optional<SessionAccessTarget> initialTarget, FleetSupervisorStore& supervisor,
                           SupervisorWatchStore& watches, Clock& clock, Clipboard* clipboard, QWidget* parent = nullptr);

    std::optional<SupervisorSession> target() const;
    /// The hand-off targets other than the target's CLI.
    QStringList handoffChoices() const;
    const QString& handoffTarget() const { return m_handoffTarget; }

    QPushButton* button(const QString& objectName) const;
    QList<SupervisorApprovalCardView*> cardViews() const;
    SupervisorClearFinishedControl* clearControl() const { return m_clear; }
    SupervisorWatchesSection* watchesSection() const { return m_watches; }
    QPlainTextEdit* messageEditor() const { return m_message; }
    QLabel* targetLine() const { return m_targetLine; }
    QLabel* errorLine() const { return m_error; }
    QGroupBox* resultSection() const { return m_result; }

private:
    void refresh();
    void requestApproval(const QString& tool, std::optional<QString> detail);
    template <class Body> void run(const QString& what, Body body);

    std::optional<SessionAccessTarget> m_initialTarget;
    QPointer<FleetSupervisorStore> m_supervisor;
    Clipboard* m_clipboard;
    QString m_handoffTarget = QStringLiteral("codex");
    bool m_copiedDetails = false;
    SymbolLabel* m_approvalResult;
    SupervisorClearFinishedControl* m_clear;
    QVBoxLayout* m_cards;
    QLabel* m_noCards;
    QLabel* m_targetLine;
    SupervisorWatchesSection* m_watches;
    QPlainTextEdit* m_message;
    QWidget* m_handoffPicker;
    QLabel* m_error;
    QGroupBox* m_result;
    QLabel* m_resultMessage;
    QFormLayout* m_resultCards;
    QLabel* m_resultTail;
    QPushButton* m_copy;
};

} // namespace tolvane
