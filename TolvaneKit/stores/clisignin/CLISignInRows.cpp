/*
 * Joins a machine's CLI status with the harness matrix into display rows, and words what those
 * rows and failed requests mean. `rows` takes the set of CLIs, the rejection flag and the
 * long-lived sign-in from the status, and version, auth and checking from the matrix. The row
 * methods derive text and button from those fields on demand and store nothing. The error helpers
 * rethrow a stored exception to sort it by type, and each accepts a null one.
 */
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ServerFailure.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <limits>

namespace tolvane {

namespace {

const QString kSignedIn = QStringLiteral("signed_in");
const QString kSignedOut = QStringLiteral("signed_out");
const QString kRejected = QStringLiteral("sign_in_rejected");

} // namespace

std::optional<QString> titleOf(CLISignInRowAction action)
{
    switch (action) {
    case CLISignInRowAction::signIn: return QStringLiteral("Sign in");
    case CLISignInRowAction::signInAgain: return QStringLiteral("Sign in again");
    case CLISignInRowAction::none: return std::nullopt;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new action is not handled.
    return std::nullopt;
}

bool isProminent(CLISignInRowAction action)
{
    return action != CLISignInRowAction::none;
}

bool CLISignInRow::signedIn() const
{
    // A rejection outranks the matrix, which may still say signed in.
    return !signInRejected && auth && auth->state == kSignedIn;
}

QString CLISignInRow::stateLine(const QDateTime& now) const
{
    // The rejection is tested before the matrix state for the same reason as in `signedIn`;
    // `action` uses the same order, so text and button agree.
    if (signInRejected) return QStringLiteral("Sign-in failed — sign in again");
    const std::optional<QString> state = auth ? auth->state : std::nullopt;
    const QString otherwise = checking ? QStringLiteral("Checking…") : QStringLiteral("Unknown");
    if (!state) return otherwise;
    if (*state == kRejected) return QStringLiteral("Sign-in failed — sign in again");
    if (*state == kSignedOut) return QStringLiteral("Signed out");
    // A state string not known here reads like a missing one: "Checking…" or "Unknown".
    if (*state != kSignedIn) return otherwise;
    QString line = QStringLiteral("Signed in");
    if (longLived && longLived->saved) {
        const std::optional<qint64> days = longLived->daysLeft(now);
        // No day count means the expiry is left out. A count of 1 gives "1 day", while 0 gives "0
        // days".
        if (!days) line += QStringLiteral(" · long-lived");
        else
            line += QStringLiteral(" · long-lived, expires in ") + QString::number(*days) +
                    (*days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    }
    return line;
}

CLISignInRowAction CLISignInRow::action(const QDateTime&) const
{
    if (signInRejected) return CLISignInRowAction::signInAgain;
    const std::optional<QString> state = auth ? auth->state : std::nullopt;
    if (!state) return CLISignInRowAction::none;
    if (*state == kRejected) return CLISignInRowAction::signInAgain;
    if (*state == kSignedOut) return CLISignInRowAction::signIn;
    // Signed in and unrecognised states both offer no button.
    return CLISignInRowAction::none;
}

CLISignInCardClose CLISignInCardClose::control(const std::optional<CLISignInStatus>& status)
{
    if (!status) return {Kind::cancel, false};
    if (status->kind == CLISignInStatus::Kind::none || status->state == QLatin1String("done")) return {Kind::close, false};
    // The second value is true only here, for a status that is running and is neither of kind none
    // nor done; a missing status gives cancel with false.
    return {Kind::cancel, status->isRunning()};
}

QString CLISignInCardClose::title() const
{
    return kind == Kind::close ? QStringLiteral("Close") : QStringLiteral("Cancel");
}

namespace CLISignInRows {

QList<CLISignInRow> rows(const QString& machine, const CLISignInMachineStatus& status,
                         const std::optional<HarnessMatrix>& matrix)
{
    QStringList order;
    QSet<QString> hidden;
    // Points into `matrix->cells`, so it is valid only within this call; rows copy what they need.
    QHash<QString, const HarnessMatrix::Cell*> cells;
    QHash<QString, QString> harnessLabels;
    QSet<QString> installed;
    if (matrix) {
        for (const HarnessProfile& profile : matrix->harnesses) {
            order.append(profile.id);
            if (profile.hidden.value_or(false)) hidden.insert(profile.id);
            if (!harnessLabels.contains(profile.id)) harnessLabels.insert(profile.id, profile.label);
        }
        for (const HarnessMatrix::Cell& cell : matrix->cells) {
            if (cell.machine != machine) continue;
            // The first cell of a CLI supplies the row's details, even if a later duplicate is the
            // installed one.
            if (!cells.contains(cell.cli)) cells.insert(cell.cli, &cell);
            // Any installed cell of this pair counts.
            if (cell.installed.value_or(false)) installed.insert(cell.cli);
        }
    }
    QStringList keys;
    for (auto it = status.clis.cbegin(); it != status.clis.cend(); ++it) {
        const QString& key = it.key();
        if (hidden.contains(key)) continue;
        // Only a present matrix can rule out a CLI as not installed. With none, both filters pass
        // everything and each status key becomes a row.
        if (matrix && !installed.contains(key)) continue;
        keys.append(key);
    }
    const auto position = [&order](const QString& key) {
        const qsizetype at = order.indexOf(key);
        // CLIs absent from the matrix order share the largest position, so they follow the known
        // ones and sort by key. With order b, a and keys a, b, c, z the result is b, a, c, z.
        return at < 0 ? std::numeric_limits<qsizetype>::max() : at;
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
        const qsizetype pa = position(a), pb = position(b);
        if (pa != pb) return pa < pb;
        return a < b;
    });
    QList<CLISignInRow> out;
    out.reserve(keys.size());
    for (const QString& key : keys) {
        const CLISignInStatus& entry = *status.clis.constFind(key);
        CLISignInRow row;
        row.target = {machine, key};
        // The status label wins, then the matrix profile's, then the name derived from the id.
        if (entry.label) row.label = *entry.label;
        else if (harnessLabels.contains(key)) row.label = harnessLabels.value(key);
        else row.label = CLIKind(key).displayName();
        // With no cell, auth stays unset and checking keeps its default, so the row has no sign-in
        // state from the matrix.
        if (const HarnessMatrix::Cell* cell = cells.value(key)) {
            row.version = cell->version;
            row.auth = cell->auth;
            row.checking = cell->isChecking();
        }
        row.longLived = entry.longLived;
        row.signInRejected = entry.state == kRejected;
        out.append(std::move(row));
    }
    return out;
}

QString lastCheckedLine(const QDateTime& checked, const QDateTime& now)
{
    // Integer division drops the remainder: 59 s is "just now", 3,599 s is "59 min ago" and 7,199
    // s is "1 h ago". A check time later than `now` gives zero or less and also reads "just now".
    const qint64 minutes = checked.secsTo(now) / 60;
    if (minutes < 1) return QStringLiteral("Last checked just now");
    if (minutes >= 60) return QStringLiteral("Last checked ") + QString::number(minutes / 60) + QStringLiteral(" h ago");
    return QStringLiteral("Last checked ") + QString::number(minutes) + QStringLiteral(" min ago");
}

bool isCancellation(const std::exception_ptr& error)
{
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return true;
    } catch (const APIError& e) {
        // Cancellation arrives in two forms, the token's own exception or an API error of this
        // kind; both must count, or cancelling would show up as a problem.
        return e.kind() == APIError::Case::cancelled;
    } catch (...) {
        return false;
    }
}

std::optional<bool> unreachable(const std::exception_ptr& error)
{
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        // None means the failure is of another sort and not that the machine is reachable. Only a
        // 502 whose body is a JSON object with the code "owner_unreachable" gives a value.
        if (e.kind() != APIError::Case::httpStatus || e.status() != 502) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(e.detail().toUtf8());
        if (!doc.isObject()) return std::nullopt;
        const QJsonObject o = doc.object();
        const QJsonValue code = o.value(QStringLiteral("code"));
        if (!code.isString() || code.toString() != QLatin1String("owner_unreachable")) return std::nullopt;
        const QJsonValue refreshing = o.value(QStringLiteral("refreshing"));
        // A missing or non-boolean flag counts as not refreshing, which leads to the "not
        // answering" note.
        return refreshing.isBool() ? refreshing.toBool() : false;
    } catch (...) {
        return std::nullopt;
    }
}

QString reason(const std::exception_ptr& error)
{
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        if (e.kind() != APIError::Case::httpStatus) return e.errorDescription();
        // The server's own refusal sentence is preferred; a body without one is classified by
        // status and content.
        if (const auto refusal = CLISignInRefusal::from(e.detail()); refusal && refusal->error) return *refusal->error;
        return ServerFailure::classify(e.status(), e.detail().toUtf8(), std::nullopt).message();
    } catch (const JsonError& e) {
        return QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        // This handler must stay below the specific ones, since it would also take any of those
        // types that derive from std::exception.
        return APIError::from(e).errorDescription();
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

} // namespace CLISignInRows
} // namespace tolvane
