/*
 * Gathers the sign-in answers of a fleet and interprets them in separate steps. `plan` sorts the
 * registry's machines into asked and disconnected, `fetchAnswers` sends the requests and keeps
 * each body or error as a value, and `outcome` decodes them into machines, notes and problems. A
 * saved copy enters the same path through `fromCopy`, so cached and fresh answers are read by one
 * set of rules. `outcome` reads the matrix before the machines, because their rows depend on it.
 */
#include "TolvaneKit/stores/clisignin/CLISignInAnswers.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionDateParser.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <cmath>

namespace tolvane {

CLISignInAnswers CLISignInAnswers::fromCopy(const SettingsStatusCopy& copy)
{
    CLISignInAnswers answers;
    SettingsStatusCopy::PreparedAnswers prepared;
    if (copy.matrix) {
        // Without a saved matrix the field stays empty, and `outcome` then reports no matrix
        // problem; a failed result here would produce one.
        answers.matrix = Result::success(*copy.matrix);
        prepared.matrix = copy.matrix;
    }
    for (const SettingsStatusCopy::Machine& machine : copy.machines) {
        answers.machines.append({machine.id, Result::success(machine.status)});
        prepared.machines.append({machine.id, machine.status});
    }
    answers.prepared = std::move(prepared);
    return answers;
}

namespace CLISignInAnswerRules {

namespace {

const QString kServer = QStringLiteral("server");

// Returns a failure as a value instead of throwing, so one failed request does not stop
// `fetchAnswers` from collecting the rest.
QCoro::Task<CLISignInAnswers::Result> answersFetchOne(APIClient client, Endpoint endpoint, CancellationToken token)
{
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        auto fetching = client.getData(endpoint, token);
        bytes = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return CLISignInAnswers::Result::failure(failure);
    co_return CLISignInAnswers::Result::success(std::move(bytes));
}

QString answersLabel(const MachineDirectory& machines, const QString& id)
{
    if (const std::optional<MachineRow> row = machines.row(MachineID(id)); row && !row->name.isEmpty()) return row->name;
    return id;
}

std::optional<QDateTime> answersTime(const std::optional<QString>& text)
{
    const std::optional<double> seconds = SessionDateParser::seconds(text);
    // The range is checked before the conversion, so the rounded milliseconds fit in qint64. 12.5
    // seconds becomes 12,500 ms; a missing, negative or non-finite value gives no time.
    if (!seconds || !std::isfinite(*seconds) || *seconds > 253402300799.0 || *seconds < 0) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000)), Qt::UTC);
}

QString answersErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JsonError& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return CLISignInRows::reason(error);
    }
}

} // namespace

const QString& checkingNote()
{
    static const QString text = QStringLiteral("Checking this computer…");
    return text;
}

const QString& notAnsweringNote()
{
    static const QString text = QStringLiteral("Not answering right now. Check that it is on.");
    return text;
}

const QString& disconnectedNote()
{
    static const QString text = QStringLiteral("Disconnected — Tolvane is not checking this machine.");
    return text;
}

Plan plan(const MachineDirectory& machines)
{
    Plan out;
    for (const MachineID& id : machines.order) {
        const std::optional<MachineRow> row = machines.row(id);
        // Only a known capability list without "sessions" excludes a machine, and it then lands in
        // neither list. A missing row or an unknown list does not exclude it.
        if (row && row->capabilities && !row->capabilities->contains(QStringLiteral("sessions"))) continue;
        // A "server" row marked disconnected still goes to `ask`; any other id so marked goes to
        // `disconnected`.
        if (id.rawValue != kServer && row && row->disconnected) out.disconnected.append(id.rawValue);
        else out.ask.append(id.rawValue);
    }
    return out;
}

QCoro::Task<CLISignInAnswers> fetchAnswers(APIClient client, Plan plan, bool refresh, CancellationToken token)
{
    // Every request starts before the first is awaited, so they run together.
    auto matrixTask = answersFetchOne(client, Endpoint::harnessMatrixCached(refresh), token);
    std::vector<QCoro::Task<CLISignInAnswers::Result>> machineTasks;
    machineTasks.reserve(size_t(plan.ask.size()));
    // A QCoro task starts running when it is created, so filling this vector already sends the
    // requests.
    for (const QString& id : plan.ask) machineTasks.push_back(answersFetchOne(client, Endpoint::cliSignInStatus(id, std::nullopt), token));

    CLISignInAnswers answers;
    answers.disconnectedMachines = plan.disconnected;
    for (size_t i = 0; i < machineTasks.size(); ++i) {
        // Awaited by index and not by completion, which pairs each result with its id in
        // `plan.ask` and keeps request order even when a later machine answers first.
        CLISignInAnswers::Result result = co_await std::move(machineTasks[i]);
        answers.machines.append({plan.ask.at(qsizetype(i)), std::move(result)});
    }
    CLISignInAnswers::Result matrix = co_await std::move(matrixTask);
    answers.matrix = std::move(matrix);

    std::optional<QByteArray> matrixBytes;
    // Only successful bodies go into the cache form; a failed request leaves its entry out.
    if (answers.matrix->ok()) matrixBytes = answers.matrix->bytes;
    QList<QPair<QString, QByteArray>> statuses;
    for (const auto& [id, result] : answers.machines)
        if (result.ok()) statuses.append({id, result.bytes});
    answers.prepared = SettingsStatusCopy::prepare(matrixBytes, statuses);
    co_return answers;
}

CLISignInOutcome outcome(const CLISignInAnswers& answers, const MachineDirectory& machines)
{
    CLISignInOutcome out;
    out.answers = answers;
    const QString readFailed = QStringLiteral("Could not read the CLI sign-in checks: ");
    if (answers.matrix) {
        const CLISignInAnswers::Result& result = *answers.matrix;
        if (!result.ok()) {
            // A cancelled request says nothing about the server, so it adds no problem sentence.
            if (!CLISignInRows::isCancellation(result.error)) out.problems.append(readFailed + answersErrorText(result.error));
        } else {
            try {
                out.matrix = HarnessMatrix::fromBytes(result.bytes);
                // Set only after decoding succeeds. A malformed matrix leaves this false, and the
                // machines below are then built without one.
                out.matrixRead = true;
                out.checkedAt = answersTime(out.matrix->refreshedAt);
                out.refreshing = out.matrix->refresh && out.matrix->refresh->running.value_or(false);
            } catch (const JsonError& e) {
                out.problems.append(readFailed + QString::fromUtf8(e.what()));
            }
        }
    }
    QSet<QString> listed;
    for (const auto& [id, result] : answers.machines) {
        const QString label = answersLabel(machines, id);
        CLISignInMachine machine{id, label, {}, std::nullopt, false};
        if (!result.ok()) {
            // A cancelled status drops its machine from this outcome without a note or a problem.
            if (CLISignInRows::isCancellation(result.error)) continue;
            // Three results: none means some other failure, which becomes a problem sentence and
            // lists no machine here; true means the server is still checking; false means the
            // machine is not answering. The last two list the machine with a note and no rows.
            const std::optional<bool> unreachable = CLISignInRows::unreachable(result.error);
            if (!unreachable) {
                out.problems.append(label + QStringLiteral(": ") + CLISignInRows::reason(result.error));
                continue;
            }
            if (*unreachable) out.refreshing = true;
            machine.note = *unreachable ? checkingNote() : notAnsweringNote();
            out.machines.append(machine);
            listed.insert(id);
            continue;
        }
        CLISignInMachineStatus status;
        try {
            status = CLISignInMachineStatus::fromBytes(result.bytes);
        } catch (const JsonError& e) {
            out.problems.append(label + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            continue;
        }
        // Without a matrix the rows come from the status alone, so they are not filtered by what
        // is installed.
        machine.rows = CLISignInRows::rows(id, status, out.matrixRead ? out.matrix : std::nullopt);
        if (status.reason == QLatin1String("machine_disconnected")) {
            machine.note = disconnectedNote();
            machine.disconnected = true;
        } else if (status.reason == QLatin1String("machine_offline")) {
            if (status.refreshing) out.refreshing = true;
            machine.note = status.refreshing ? checkingNote() : notAnsweringNote();
        } else {
            // Covers a machine whose matrix cell is still being checked but has no installed CLI
            // yet. Its rows are empty, so only the note can show that work is going on; once rows
            // exist, they carry their own checking flag and no note is set.
            bool cellChecking = false;
            if (out.matrixRead)
                for (const HarnessMatrix::Cell& cell : out.matrix->cells)
                    if (cell.machine == id && cell.isChecking()) cellChecking = true;
            bool rowChecking = false;
            for (const CLISignInRow& row : machine.rows) rowChecking = rowChecking || row.checking;
            if (out.matrixRead && machine.rows.isEmpty() && cellChecking) {
                out.refreshing = true;
                machine.note = checkingNote();
            } else if (rowChecking) {
                out.refreshing = true;
            }
        }
        out.machines.append(machine);
        listed.insert(id);
    }
    for (const QString& id : answers.disconnectedMachines) {
        // A machine already listed from its own answer keeps that entry, so no id from the
        // registry's disconnected list appears a second time.
        if (listed.contains(id)) continue;
        out.machines.append({id, answersLabel(machines, id), {}, disconnectedNote(), true});
        listed.insert(id);
    }
    return out;
}

} // namespace CLISignInAnswerRules
} // namespace tolvane
