/*
 * Turns a caught exception into the sentence shown for a failed kill or output read. kill() looks
 * for a kill answer first, either thrown as such or carried in the body of an HTTP error, and
 * refusedKill() picks the sentence from it; other failures get their general error text. Both
 * public functions pass free text through worded(), so a terse answer reads the same whichever way
 * it came.
 */
#include "TolvaneMac/sessionactions/MacSessionAccessErrorText.h"

#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"

namespace tolvane::MacSessionAccessErrorText {

namespace {

const QString& noSuchSessionSentence()
{
    static const QString text =
        QStringLiteral("The server no longer has this session: it may have ended or been deleted. Refresh the sessions list.");
    return text;
}

/// A terse server answer made into a sentence of ours; other texts stay.
QString worded(const QString& text)
{
    // The trimmed copy serves only the comparison; a text that doesn't match is returned with its
    // spaces intact.
    const QString plain = text.trimmed();
    if (plain.compare(QStringLiteral("No such session."), Qt::CaseInsensitive) == 0
        || plain.compare(QStringLiteral("No such session"), Qt::CaseInsensitive) == 0)
        return noSuchSessionSentence();
    return text;
}

QString killCodeSentence(const QString& code)
{
    if (code == QLatin1String("not_running")) return QStringLiteral("The session is not running, so there was nothing to stop.");
    if (code == QLatin1String("not_found")) return noSuchSessionSentence();
    return QStringLiteral("The session could not be killed.");
}

QString refusedKill(const SessionKillFailure& e)
{
    const SessionKillResponse& answer = e.response();
    // The server's own text wins over the code, and a blank one counts as absent: a blank error
    // with the code "not_running" gives the sentence for that code.
    if (answer.error && !answer.error->trimmed().isEmpty()) return worded(*answer.error);
    return killCodeSentence(answer.code.value_or(QString()));
}

} // namespace

QString kill(const std::exception_ptr& failure)
{
    // Rethrowing is how the type behind the pointer is found. std::rethrow_exception requires a
    // non-null pointer, so callers must pass a real failure.
    try {
        std::rethrow_exception(failure);
    } catch (const SessionKillFailure& e) {
        return refusedKill(e);
    } catch (const APIError& e) {
        // A refusal with an error status whose body is still a kill answer.
        if (e.kind() == APIError::Case::httpStatus)
            if (const std::optional<SessionKillFailure> refused = SessionKillFailure::fromRefusedBody(e.status(), e.detail().toUtf8()))
                return refusedKill(*refused);
        // Also reached by an HTTP status error whose body did not read as a kill answer.
        return worded(TerminalErrorText::of(std::current_exception()));
    } catch (...) {
        return worded(TerminalErrorText::of(std::current_exception()));
    }
}

QString tail(const std::exception_ptr& failure)
{
    return worded(APIError::from(failure).errorDescription());
}

} // namespace tolvane::MacSessionAccessErrorText
