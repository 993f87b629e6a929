#pragma once
// The state behind a fleet supervisor panel: the server's tool names, the
// reading and raw text of the last answered request, the approval cards with
// their per-card progress and errors, the finished and waiting counts, the
// last five result notices, and one remembered approval for clients that
// work without cards. Talks only to "/api/home/supervisor/..." through the
// client it is given; no timers, nothing on disk, no error reports.
//
// Every operation is a task that never throws (except cancellation): its
// outcome is left in the store. Start them through `OwnedTask` with the store
// as owner, so a task still out when the store goes ends without touching
// it. Several may run at once; `isWorking` is one flag, not a count.
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/supervisor/SupervisorApprovalCard.h"
#include "TolvaneKit/models/supervisor/SupervisorPresentation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Endpoint;

class FleetSupervisorStore : public QObject {
    Q_OBJECT
public:
    explicit FleetSupervisorStore(APIClient client, QObject* parent = nullptr);

    const QStringList& tools() const { return m_tools; }
    const std::optional<SupervisorPresentation>& presentation() const { return m_presentation; }
    const QString& debugPayload() const { return m_debugPayload; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& approvalID() const { return m_approvalID; }
    const std::optional<QString>& approvalTool() const { return m_approvalTool; }
    const std::optional<SupervisorActionArgs>& approvalArgs() const { return m_approvalArgs; }
    const QList<SupervisorApprovalCard>& approvalCards() const { return m_cards; }
    /// The cards neither carried out nor denied, in list order.
    QList<SupervisorApprovalCard> pendingApprovals() const;
    const QSet<QString>& workingApprovalIDs() const { return m_working; }
    const QHash<QString, QString>& approvalErrors() const { return m_cardErrors; }
    const QStringList& approvalNotices() const { return m_notices; }
    /// The newest notice.
    std::optional<QString> approvalResult() const;
    qint64 finishedApprovalCount() const { return m_finished; }
    qint64 approvalsAwaitingActionCount() const { return m_awaiting; }
    bool isWorking() const { return m_isWorking; }

    // General requests: set `isWorking`, clear `error`; an answer replaces
    // `presentation` and `debugPayload`, a failure or "ok": false sets `error`.
    QCoro::Task<void> loadTools(CancellationToken token = CancellationToken::none());
    /// Every machine when none is given (the body is {}).
    QCoro::Task<void> inspect(std::optional<MachineID> machine, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> tail(SupervisorSession session, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> preflight(SupervisorSession session, std::optional<CLIKind> targetCLI,
                                CancellationToken token = CancellationToken::none());
    /// Forgets the remembered approval, asks for a card of `tool` on
    /// `session` with the canonical arguments and a new client event id,
    /// remembers the answer's approval and, without error, reloads the tools.
    QCoro::Task<void> requestApproval(QString tool, SupervisorSession session, std::optional<QString> detail,
                                      CancellationToken token = CancellationToken::none());
    /// Nothing below one finished card; else clears them on the server,
    /// takes its counts, appends the count notice and reloads the tools.
    QCoro::Task<void> clearFinishedApprovals(CancellationToken token = CancellationToken::none());

    // Card requests: leave `isWorking`, `error`, `presentation` alone.
    /// A finished card fails at once ("That approval has already been
    /// completed or denied."); a card already in work is ignored; otherwise
    /// approves it (unless already approved), runs it, and on success drops it.
    QCoro::Task<void> approveAndExecute(SupervisorApprovalCard card, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> deny(SupervisorApprovalCard card, std::optional<QString> reason,
                           CancellationToken token = CancellationToken::none());

    // The remembered approval.
    QCoro::Task<void> execute(SupervisorSession session, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> denyRemembered(SupervisorSession session, std::optional<QString> reason,
                                     CancellationToken token = CancellationToken::none());

    /// "Action denied for <machine> · <CLI>." or "<Tool> completed for <machine> · <CLI>.".
    static QString resultMessage(const SupervisorApprovalCard& card, bool denied);
    /// "That approval has already been completed or denied."
    static QString alreadyFinishedMessage();
    /// "Tolvane refused this exact approval."
    static QString refusedMessage();
    /// "Request approval for this exact session before executing a mutation."
    static QString executeWithoutApprovalMessage();

    /// The body as pretty JSON with sorted keys; else its UTF-8 text; else "".
    static QString pretty(const QByteArray& body);
    /// A JSON member as an integer: whole numbers as they are, other numbers
    /// truncated (range-checked), anything else 0.
    static qint64 integer(const QJsonValue& value);

Q_SIGNALS:
    /// Any observable value changed.
    void changed();

private:
    using Handler = std::function<void(const QJsonObject& answer)>;
    QCoro::Task<void> perform(Endpoint endpoint, QByteArray body, Handler handler, CancellationToken token);
    /// A failure text, or none on success.
    QCoro::Task<std::optional<QString>> cardRequest(Endpoint endpoint, QByteArray body, CancellationToken token);
    void applyTools(const QJsonObject& answer);
    void appendNotice(const QString& text);
    void finishCard(const SupervisorApprovalCard& card, bool denied);
    bool beginCard(const SupervisorApprovalCard& card);
    void endCard(const QString& id);

    APIClient m_client;
    QStringList m_tools;
    std::optional<SupervisorPresentation> m_presentation;
    QString m_debugPayload;
    std::optional<QString> m_error;
    std::optional<QString> m_approvalID;
    std::optional<QString> m_approvalTool;
    std::optional<SupervisorActionArgs> m_approvalArgs;
    QList<SupervisorApprovalCard> m_cards;
    QSet<QString> m_working;
    QHash<QString, QString> m_cardErrors;
    QStringList m_notices;
    qint64 m_finished = 0;
    qint64 m_awaiting = 0;
    bool m_isWorking = false;
};

} // namespace tolvane
