/*
 * Builds the single error value of CLI management from an HTTP answer, a transport or sign-in
 * failure, or a caught exception. For an HTTP answer, the body's own members supply the problems
 * and the code, while the shared classification supplies the message and a code to fall back on.
 * The two readings are independent, so an unreadable body still yields an error with a message.
 */
#include "TolvaneKit/models/harness/HarnessManageError.h"

#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/ServerFailure.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

// The base class is initialised before the members, so what() gets its copy of the text before
// `message` is moved away.
HarnessManageError::HarnessManageError(QString message, QStringList errors, int status, std::optional<QString> code)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_errors(std::move(errors))
    , m_status(status)
    , m_code(std::move(code))
{
}

HarnessManageError HarnessManageError::unavailable(int status)
{
    return HarnessManageError(ServerFailure::unavailableMessage(), {}, status, QStringLiteral("server_unavailable"));
}

HarnessManageError HarnessManageError::signedOut(int status)
{
    return HarnessManageError(ServerFailure::signedOutMessage(), {}, status, QStringLiteral("not_authenticated"));
}

HarnessManageError HarnessManageError::from(int status, const QByteArray& body)
{
    // The envelope: only "errors" and "code" are read here; a member of the
    // wrong type, or a body that is not an object, gives no envelope.
    std::optional<QStringList> errors;
    std::optional<QString> code;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonObject o = doc.object();
        bool shaped = true;
        const QJsonValue e = o.value(QStringLiteral("errors"));
        if (e.isArray()) {
            QStringList list;
            for (const QJsonValue& item : e.toArray()) {
                // The loop goes on after a wrong item; the flag discards the list afterwards.
                // {"errors": ["Name taken", 5], "code": "x"} therefore loses both the problems and
                // "x".
                if (!item.isString()) shaped = false;
                list.append(item.toString());
            }
            errors = list;
        } else if (!e.isUndefined() && !e.isNull()) {
            shaped = false;
        }
        const QJsonValue c = o.value(QStringLiteral("code"));
        if (c.isString()) code = c.toString();
        else if (!c.isUndefined() && !c.isNull()) shaped = false;
        // Checked for its type alone: a number here also voids "errors" and "code", though the
        // text itself is not read from this object.
        const QJsonValue err = o.value(QStringLiteral("error"));
        if (!err.isUndefined() && !err.isNull() && !err.isString()) shaped = false;
        if (!shaped) {
            errors.reset();
            code.reset();
        }
    }
    const ServerFailure failure = ServerFailure::classify(status, body, std::nullopt);
    QString message;
    std::optional<QString> fallbackCode;
    switch (failure.kind()) {
    case ServerFailure::Case::signedOut:
        message = ServerFailure::signedOutMessage();
        fallbackCode = QStringLiteral("not_authenticated");
        break;
    case ServerFailure::Case::unavailable:
        message = ServerFailure::unavailableMessage();
        fallbackCode = QStringLiteral("server_unavailable");
        break;
    case ServerFailure::Case::server:
        message = failure.message();
        break;
    }
    // The body's code wins over the classification's. A signed-out answer carrying
    // "cookie_required" keeps that code beside the signed-out message, so needsBrowserSession()
    // answers true for it.
    return HarnessManageError(message, errors.value_or(QStringList{}), status, code ? code : fallbackCode);
}

HarnessManageError HarnessManageError::of(const std::exception_ptr& failure)
{
    try {
        // Rethrowing a null exception_ptr is undefined, so null skips the throw and takes the
        // ErrorUserText path below, as foreign exceptions do.
        if (failure) std::rethrow_exception(failure);
    } catch (const HarnessManageError& e) {
        return e;
    } catch (...) {
    }
    return HarnessManageError(ErrorUserText::of(failure));
}

bool HarnessManageError::needsBrowserSession() const
{
    return m_code && (*m_code == QLatin1String("cookie_required") || *m_code == QLatin1String("same_origin_required"));
}

const QString& HarnessManageError::browserSessionText()
{
    static const QString text = QStringLiteral("The server only accepts these changes from a signed-in Tolvane browser session.");
    return text;
}

} // namespace tolvane
