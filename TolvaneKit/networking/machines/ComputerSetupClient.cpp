/*
 * Sets up a new computer through a ticket, a link and a QR code, and removes an existing one.
 * Creation and removal are chains of requests in which a failed step throws and leaves the later
 * ones unsent. The public methods pass a copy of the client to static coroutines, so a running
 * chain does not refer back to this object. The link, QR and path helpers check values between
 * those steps.
 */
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"

#include "TolvaneKit/models/machines/ComputerSetupRecords.h"
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/PercentEscaping.h"
#include "TolvaneKit/networking/computer/ComputerError.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QUrlQuery>

namespace tolvane {

// Gives back an empty URL when addUrl does not parse strictly. Otherwise the other query items
// keep their order and the new "os" and "name" come last: "t=1&os=old" with kind "mac" and name
// "Lab & Co" becomes "t=1&os=mac&name=Lab%20%26%20Co".
QUrl ComputerSetupClient::setupLink(const QString& addUrl, const QString& kind, const QString& name)
{
    QUrl url(addUrl, QUrl::StrictMode);
    if (!url.isValid()) return {};
    QUrlQuery query(url);
    // Decoded fully because the items are escaped again below; a kept "%20" would otherwise come
    // out as "%2520".
    QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    items.removeIf([](const std::pair<QString, QString>& item) {
        return item.first == QLatin1String("os") || item.first == QLatin1String("name");
    });
    // Values are written with the unreserved set, so a space becomes "%20" and
    // "&", "=" and "+" in a name cannot add items of their own.
    QStringList parts;
    const auto add = [&parts](const QString& key, const QString& value) {
        parts.append(PercentEscaping::queryValue(key) + QLatin1Char('=') + PercentEscaping::queryValue(value));
    };
    for (const auto& [key, value] : std::as_const(items)) add(key, value);
    add(QStringLiteral("os"), kind);
    add(QStringLiteral("name"), name);
    url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

bool ComputerSetupClient::isQRCodeDocument(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end of the bytes an error, instead of being held
    // back for a next piece.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Asked after the conversion to QString, since that is what runs the decoder.
    if (decoder.hasError()) return false;
    // A search, not a parse: an XML declaration may stand before the tag, but "<SVG" does not
    // match.
    return text.contains(QLatin1String("<svg"));
}

QString ComputerSetupClient::machinePath(const QString& machine, const QString& suffix)
{
    // Escaping does not change dots, and "." or ".." as a segment may be resolved away, so the
    // request would reach another route; an empty id would leave a double slash. The suffix is
    // appended as it is and brings its own slash.
    if (machine.isEmpty() || machine == QLatin1String(".") || machine == QLatin1String(".."))
        throw APIError::badURL(QStringLiteral("the machine route refused the id \"%1\" as a path segment").arg(machine));
    return QStringLiteral("/api/home/machines/") + PercentEscaping::pathSegment(machine) + suffix;
}

// Handlers are tried from top to bottom, so the types with their own text must stay above
// std::exception. The pointer must hold an exception, as rethrowing a null one is undefined.
QString ComputerSetupClient::describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ComputerSetupFailure& error) {
        return error.message();
    } catch (const ComputerError& error) {
        return error.localizedDescription();
    } catch (const APIError& error) {
        return error.errorDescription();
    } catch (const std::exception& error) {
        return APIError::from(error).errorDescription();
    } catch (...) {
        return APIError::from(failure).errorDescription();
    }
}

QCoro::Task<ComputerSetupClient::Created> ComputerSetupClient::create(QString name, QString kind,
                                                                       CancellationToken token) const
{
    return runCreate(m_api, std::move(name), std::move(kind), std::move(token));
}

// The answer is handed on without being judged; reading its outcome is left to the caller.
QCoro::Task<SetupStatusAnswer> ComputerSetupClient::status(QString shortCode, CancellationToken token) const
{
    return m_api.post<SetupStatusAnswer>(Endpoint::railPath(QStringLiteral("/api/home/machines/setup-ticket-status")),
                                         SetupStatusBody::toBytes(shortCode), std::move(token));
}

// Takes no token, so a removal once begun cannot be cancelled through this call.
QCoro::Task<ComputerSetupClient::Removed> ComputerSetupClient::remove(MachineID machine) const
{
    return runRemove(m_api, machine.rawValue);
}

QCoro::Task<ComputerSetupClient::Created> ComputerSetupClient::runCreate(APIClient api, QString name, QString kind,
                                                                          CancellationToken token)
{
    QCoro::Task<SetupTicketAnswer> asked = api.post<SetupTicketAnswer>(
        Endpoint::railPath(QStringLiteral("/api/home/machines/setup-ticket")), SetupTicketBody::toBytes(name), token);
    const SetupTicketAnswer ticket = co_await std::move(asked);
    // The server's own error text is never shown for a refused ticket.
    if (ticket.ok != true || !ticket.ticket || !ticket.shortCode || !ticket.addUrl)
        throw ComputerSetupFailure(createFailedMessage());
    // Tested before setupLink so that a bad address from the server gives the creation message,
    // while a link that fails after its query was rewritten gives the invalid-link one.
    if (!QUrl(*ticket.addUrl, QUrl::StrictMode).isValid()) throw ComputerSetupFailure(createFailedMessage());
    const QUrl link = setupLink(*ticket.addUrl, kind, name);
    if (!link.isValid() || link.isEmpty()) throw ComputerSetupFailure(invalidLinkMessage());

    QCoro::Task<QByteArray> drawn = api.postData(Endpoint::railPath(QStringLiteral("/api/home/machines/setup-ticket-qr")),
                                                 SetupQRBody::toBytes(*ticket.ticket, kind, name), token);
    const QByteArray svg = co_await std::move(drawn);
    // A successful status does not prove a drawing, so the bytes are checked before the link and
    // short code are returned.
    if (!isQRCodeDocument(svg)) throw ComputerSetupFailure(qrFailedMessage());
    co_return Created{link, *ticket.shortCode};
}

QCoro::Task<ComputerSetupClient::Removed> ComputerSetupClient::runRemove(APIClient api, QString machine)
{
    // Built before the first request, so an id that cannot be a path segment throws with nothing
    // sent.
    const QString sessionsPath = machinePath(machine, QStringLiteral("/sessions"));
    QCoro::Task<RemovalSessionsAnswer> listed = api.get<RemovalSessionsAnswer>(Endpoint::railPath(sessionsPath));
    const RemovalSessionsAnswer sessions = co_await std::move(listed);
    if (sessions.ok != true) throw ComputerSetupFailure(sessions.error.value_or(listFailedMessage()));

    // Sessions are archived one after another, and the first refusal ends the removal. If the
    // second of three is refused, the first stays archived, the third is not tried and the machine
    // is not deleted.
    for (const RemovalSession& session : sessions.sessions) {
        SessionOrganizationActionRequest request;
        request.machine = session.machine;
        request.cli = session.cli;
        request.id = session.id;
        request.action = SessionOrganizationAction::archive;
        QCoro::Task<SessionOrganizationActionResponse> archived =
            api.post<SessionOrganizationActionResponse>(Endpoint::sessionOrganization(), request.toBytes());
        const SessionOrganizationActionResponse answer = co_await std::move(archived);
        if (!answer.ok) throw ComputerSetupFailure(answer.error.value_or(archiveFailedMessage()));
    }

    // Reached once the loop has archived the listed sessions; with an empty list it follows the
    // listing directly.
    QCoro::Task<SetupRemoveAnswer> deleted = api.del<SetupRemoveAnswer>(Endpoint::railPath(machinePath(machine)));
    const SetupRemoveAnswer removed = co_await std::move(deleted);
    if (removed.ok != true) throw ComputerSetupFailure(removed.error.value_or(removeFailedMessage()));
    co_return Removed{removed.pcCleaned, removed.note, removed.tailscaleFollowUp};
}

} // namespace tolvane
