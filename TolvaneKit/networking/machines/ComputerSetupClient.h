#pragma once
// The server client behind adding a computer to the fleet and removing one.
//
// `create` asks for a one-time setup ticket, turns the server's add link into
// the setup link the new computer opens (its query keeps every item except
// "os" and "name", then gets "os" and "name" of its own) and checks that the
// server can draw the ticket's QR code. `remove` archives every session the
// server lists for a machine, one at a time in the listed order, stopping at
// the first failure, and deletes the machine only after all of them.
//
// An immutable value over one `APIClient`; every request is awaited before
// the next. Errors of the client pass on unchanged; refusals of the server
// throw `ComputerSetupFailure`. The setup link is a one-time credential: the
// client never logs it, and no failure text carries it.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/ComputerSetupRecords.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tolvane {

class ComputerSetupFailure : public std::exception {
public:
    explicit ComputerSetupFailure(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
    /// What the owner sees, unchanged.
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

class ComputerSetupClient {
public:
    struct Created {
        QUrl url;
        QString code;
    };
    struct Removed {
        bool pcCleaned = false;
        std::optional<QString> note;
        std::optional<QString> tailscaleFollowUp;
    };

    explicit ComputerSetupClient(APIClient api) : m_api(std::move(api)) {}

    const APIClient& api() const { return m_api; }

    /// `name` is already trimmed; `kind` is the operating system's key.
    QCoro::Task<Created> create(QString name, QString kind, CancellationToken token = CancellationToken::none()) const;
    /// The ticket's state: POST "/api/home/machines/setup-ticket-status".
    QCoro::Task<SetupStatusAnswer> status(QString shortCode, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<Removed> remove(MachineID machine) const;

    /// The add link with every "os" and "name" item dropped and "os" then
    /// "name" appended; an invalid URL when the add link does not parse.
    static QUrl setupLink(const QString& addUrl, const QString& kind, const QString& name);
    /// Whether a QR answer is UTF-8 text that holds "<svg".
    static bool isQRCodeDocument(const QByteArray& bytes);
    /// "/api/home/machines/<segment>" plus `suffix`; refuses "", "." and "..".
    static QString machinePath(const QString& machine, const QString& suffix = {});

    static QString createFailedMessage() { return QStringLiteral("Tolvane could not create the setup link. Try again."); }
    static QString invalidLinkMessage() { return QStringLiteral("Tolvane returned an invalid setup link."); }
    static QString qrFailedMessage() { return QStringLiteral("The QR code could not load. Copy the setup link and continue."); }
    static QString listFailedMessage() { return QStringLiteral("Tolvane could not load this computer's sessions."); }
    static QString archiveFailedMessage() { return QStringLiteral("Tolvane could not archive a session."); }
    static QString removeFailedMessage() { return QStringLiteral("Tolvane could not remove this computer."); }

    /// The owner's text of any failure of these flows: a refusal's message,
    /// an API error's description, another exception's text.
    static QString describe(const std::exception_ptr& failure);

private:
    static QCoro::Task<Created> runCreate(APIClient api, QString name, QString kind, CancellationToken token);
    static QCoro::Task<Removed> runRemove(APIClient api, QString machine);

    APIClient m_api;
};

} // namespace tolvane
