#pragma once
// The value model of the CLI sign-in list and its pure rules: one row per
// agent CLI on a machine, one record per machine, how a machine's rows are
// chosen, labelled and ordered, a row's state line and action, the
// last-checked line, the sign-in card's close control, and the readings of a
// failed request (cancellation, machine unreachable, the owner's sentence).
// Any thread (labels read the harness catalogue through its store's lock).

#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"

#include <QtCore/QDateTime>

#include <exception>
#include <optional>

namespace tolvane {

/// The button of a row.
enum class CLISignInRowAction { signIn, signInAgain, none };
/// "Sign in", "Sign in again", none.
std::optional<QString> titleOf(CLISignInRowAction action);
bool isProminent(CLISignInRowAction action);

struct CLISignInRow {
    CLISignInTarget target;
    QString label;
    std::optional<QString> version;
    std::optional<HarnessMatrix::Auth> auth;
    std::optional<CLISignInLongLived> longLived;
    bool signInRejected = false;
    bool checking = false;
    /// Set by the list store while the row is checking.
    std::optional<QDateTime> checkingSince;

    /// "machine/cli".
    QString id() const { return target.id(); }
    bool signedIn() const;
    /// "Signed in" (+ the long-lived suffix), "Signed out", "Sign-in failed —
    /// sign in again", "Checking…" or "Unknown".
    QString stateLine(const QDateTime& now) const;
    CLISignInRowAction action(const QDateTime& now) const;

    friend bool operator==(const CLISignInRow&, const CLISignInRow&) = default;
};

struct CLISignInMachine {
    QString machineName;
    QString label;
    QList<CLISignInRow> rows;
    std::optional<QString> note;
    bool disconnected = false;

    const QString& id() const { return machineName; }
    friend bool operator==(const CLISignInMachine&, const CLISignInMachine&) = default;
};

/// The sign-in card's close control.
struct CLISignInCardClose {
    enum class Kind { cancel, close };
    Kind kind = Kind::cancel;
    /// cancel only: the running sign-in is stopped and the card stays.
    bool stopsRun = false;

    /// None: cancel without stopping; kind none or "done": close; running:
    /// cancel that stops the run; otherwise cancel without stopping.
    static CLISignInCardClose control(const std::optional<CLISignInStatus>& status);
    /// "Cancel" or "Close".
    QString title() const;

    friend bool operator==(const CLISignInCardClose&, const CLISignInCardClose&) = default;
};

namespace CLISignInRows {

/// The rows of machine `machine`: the status's CLIs without hidden ones and,
/// with a matrix, only those with an installed cell there; in the matrix's
/// harness order, unknown keys after them by key.
QList<CLISignInRow> rows(const QString& machine, const CLISignInMachineStatus& status,
                         const std::optional<HarnessMatrix>& matrix);

/// "Last checked just now", "… N min ago", "… N h ago" (no larger unit).
QString lastCheckedLine(const QDateTime& checked, const QDateTime& now);

/// A task cancellation, the client's cancelled error, or an aborted request.
bool isCancellation(const std::exception_ptr& error);
/// For an HTTP 502 whose JSON body has the code "owner_unreachable": its
/// "refreshing" flag (false when missing); none for anything else.
std::optional<bool> unreachable(const std::exception_ptr& error);
/// The owner's sentence of a failed request.
QString reason(const std::exception_ptr& error);

} // namespace CLISignInRows
} // namespace tolvane
