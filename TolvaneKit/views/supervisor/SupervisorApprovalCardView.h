#pragma once
// One approval card still waiting for the owner: what would happen (a title
// and symbol by tool), to which machine, CLI and session, the exact action
// and, on request, its full arguments, with "Approve & run" and "Deny". The
// embedding passes whether the card is in work and its last error, and
// starts the store's operation from the signals. Server texts are plain text.

#include "TolvaneKit/models/supervisor/SupervisorApprovalCard.h"

#include <QtWidgets/QFrame>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tolvane {

class SymbolLabel;

class SupervisorApprovalCardView : public QFrame {
    Q_OBJECT
public:
    SupervisorApprovalCardView(SupervisorApprovalCard approval, bool isWorking, std::optional<QString> statusMessage,
                               QWidget* parent = nullptr);

    /// New inputs; the disclosure keeps its state.
    void setInputs(SupervisorApprovalCard approval, bool isWorking, std::optional<QString> statusMessage);
    const SupervisorApprovalCard& approval() const { return m_approval; }

    /// "Send message", "Resume session", …, else "Review " + tool.
    static QString actionTitle(const QString& tool);
    /// "paperplane", "play.circle", …, else "checkmark.shield".
    static QString actionIcon(const QString& tool);

    QPushButton* approveButton() const { return m_approve; }
    QPushButton* denyButton() const { return m_deny; }
    SymbolLabel* errorLine() const { return m_error; }
    QToolButton* detailsToggle() const { return m_detailsToggle; }

Q_SIGNALS:
    void approveRequested();
    void denyRequested();

private:
    void apply();

    SupervisorApprovalCard m_approval;
    bool m_isWorking = false;
    std::optional<QString> m_statusMessage;
    SymbolLabel* m_header;
    QLabel* m_where;
    QLabel* m_sessionID;
    QLabel* m_title;
    QLabel* m_detail;
    QWidget* m_cloudDetail = nullptr;
    QLabel* m_summary;
    QToolButton* m_detailsToggle;
    QScrollArea* m_detailsArea;
    QLabel* m_details;
    QPushButton* m_approve;
    QPushButton* m_deny;
    SymbolLabel* m_error;
};

} // namespace tolvane
