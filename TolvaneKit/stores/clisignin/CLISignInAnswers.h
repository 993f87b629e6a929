#pragma once
// The answers that show the sign-in state of the fleet, and what they mean:
// which machines are asked (those that can run sessions; disconnected ones
// are listed but never asked, the home server always is), one matrix request
// and one status request per asked machine, all at once, kept raw so that
// they can be cached, and the pure computation that turns them into machines
// with rows and notes, problem sentences, the "still checking" flag and the
// last-checked time.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"
#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"

#include <qcoro/qcorotask.h>

#include <exception>

namespace tolvane {

struct CLISignInAnswers {
    /// A request's body, or the error it ended with.
    struct Result {
        QByteArray bytes;
        std::exception_ptr error;
        bool ok() const { return !error; }
        static Result success(QByteArray bytes) { return {std::move(bytes), nullptr}; }
        static Result failure(std::exception_ptr error) { return {{}, std::move(error)}; }
    };

    /// None when no matrix request was made (a saved copy without one).
    std::optional<Result> matrix;
    /// One per asked machine, in request order.
    QList<QPair<QString, Result>> machines;
    /// Listed but not asked: the registry marks them disconnected.
    QStringList disconnectedMachines;
    /// The cache form of these answers.
    std::optional<SettingsStatusCopy::PreparedAnswers> prepared;

    /// The answers of a saved copy: all successes, nothing disconnected.
    static CLISignInAnswers fromCopy(const SettingsStatusCopy& copy);
};

struct CLISignInOutcome {
    CLISignInAnswers answers;
    /// In answer order, disconnected ones last.
    QList<CLISignInMachine> machines;
    std::optional<HarnessMatrix> matrix;
    /// Sentences for failures that have no better place.
    QStringList problems;
    /// The matrix's refresh time.
    std::optional<QDateTime> checkedAt;
    bool matrixRead = false;
    bool refreshing = false;
};

namespace CLISignInAnswerRules {

/// The asked and the disconnected machines of a registry state.
struct Plan {
    QStringList ask;
    QStringList disconnected;
};
Plan plan(const MachineDirectory& machines);

/// Reads the matrix ("?progress=1", plus "&refresh=1" when `refresh`) and
/// the status of every machine of `plan`, all at once. Never throws;
/// cancelling `token` cancels every request.
QCoro::Task<CLISignInAnswers> fetchAnswers(APIClient client, Plan plan, bool refresh, CancellationToken token);

/// What the answers mean for the page; pure, any thread. Machine labels
/// come from `machines`.
CLISignInOutcome outcome(const CLISignInAnswers& answers, const MachineDirectory& machines);

/// "Checking this computer…"
const QString& checkingNote();
/// "Not answering right now. Check that it is on."
const QString& notAnsweringNote();
/// "Disconnected — Tolvane is not checking this machine."
const QString& disconnectedNote();

} // namespace CLISignInAnswerRules
} // namespace tolvane
