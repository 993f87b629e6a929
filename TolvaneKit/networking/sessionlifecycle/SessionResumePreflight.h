#pragma once
// Resumes a saved conversation on a chosen machine: where it was saved (an
// ordinary resume trigger) or on another machine of the fleet (the server
// moves it there). A check of the destination's CLI list comes first and
// refuses, with a sentence for the owner, a machine that cannot resume the
// CLI right now. Success always means the server confirmed a fresh live
// runtime of the same session on the destination.

#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

struct CLIsResponse;

class SessionResumePreflight {
public:
    explicit SessionResumePreflight(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    /// Passes without a request when the destination is the origin or
    /// "server"; otherwise reads the destination's CLI list and throws
    /// `APIError::transport` with the owner's sentence when it cannot resume.
    QCoro::Task<void> check(CLIKind cli, QString id, MachineID origin, MachineID destination,
                            CancellationToken token = CancellationToken::none()) const;
    /// The check, then a resume in place or a transfer; the confirmed answer.
    QCoro::Task<TriggerResponse> resume(CLIKind cli, QString id, MachineID origin, MachineID destination,
                                        CancellationToken token = CancellationToken::none()) const;

    /// The sentence refusing `answer` for `cli` on `destination`, or none.
    static std::optional<QString> refusal(const CLIsResponse& answer, const CLIKind& cli, const MachineID& destination);
    /// {"from": {"machine"}, "to": {"machine"}, "cli", "id"}.
    static QByteArray transferBody(const MachineID& origin, const MachineID& destination, const CLIKind& cli,
                                   const QString& id);

private:
    APIClient m_client;
};

} // namespace tolvane
