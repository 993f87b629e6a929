#pragma once
// The records of a session's RUDEZ link as they travel to and from
// "/api/home/session-rudez": the choices offered for a new or a connected
// RUDEZ, the server's state of one session's link (read tolerantly), the
// owner's change and the body that carries it. `SessionRudezDefaults` holds
// the preselection rules of the link sheet.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <variant>

namespace tolvane {

struct SessionRudezModel {
    QString id;
    QString label;

    /// Both keys required texts.
    static SessionRudezModel fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const SessionRudezModel&) const = default;
};

struct SessionRudezCLI {
    QString id;
    QString label;
    QList<SessionRudezModel> models;
    std::optional<QString> defaultModel;

    /// "id" required text; "label" falls back to the id, "models" to an empty
    /// list (bad models skipped), "defaultModel" to absent.
    static SessionRudezCLI fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const SessionRudezCLI&) const = default;
};

struct SessionRudezSessionChoice {
    QString machine;
    QString cli;
    QString sessionID;
    QString title;

    /// machine + "|" + cli + "|" + sessionID, unescaped.
    QString id() const;
    /// `title`, or "Untitled session" when it is empty.
    QString displayTitle() const;

    /// "machine", "cli" and "id" required texts; "title" falls back to "".
    static SessionRudezSessionChoice fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const SessionRudezSessionChoice&) const = default;
};

struct SessionRudezState {
    std::optional<bool> ok;
    std::optional<QString> error;
    std::optional<SessionRudezSummary> rudez;
    std::optional<QString> defaultCli;
    std::optional<QString> defaultModel;
    QList<SessionRudezCLI> clis;
    QList<SessionRudezSessionChoice> sessions;

    /// Tolerant: only a value that is not an object fails. Members of the
    /// wrong kind read as absent, a "rudez" that does not read is dropped,
    /// "choices" that is not an object gives two empty lists, and each list
    /// skips the elements that do not read.
    static SessionRudezState fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const SessionRudezState&) const = default;
};

/// What the owner asks for: a new RUDEZ, an existing session, or no link.
struct SessionRudezChange {
    struct Create {
        QString cli;
        QString model;
        bool operator==(const Create&) const = default;
    };
    struct Connect {
        SessionRudezSessionChoice choice;
        bool operator==(const Connect&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };

    std::variant<Create, Connect, None> value;

    static SessionRudezChange create(QString cli, QString model) { return {Create{std::move(cli), std::move(model)}}; }
    static SessionRudezChange connect(SessionRudezSessionChoice choice) { return {Connect{std::move(choice)}}; }
    static SessionRudezChange none() { return {None{}}; }

    bool operator==(const SessionRudezChange&) const = default;
};

/// The body of a change: {"session", "action", "cli"?, "model"?, "rudez"?}.
struct SessionRudezRequest {
    SessionTagIdentity session;
    QString action;
    std::optional<QString> cli;
    std::optional<QString> model;
    std::optional<SessionTagIdentity> rudez;

    SessionRudezRequest(SessionTagIdentity session, const SessionRudezChange& change);

    QJsonObject toJson() const;
    /// Members in field order; absent ones left out.
    QByteArray toJsonBytes() const;
};

namespace SessionRudezDefaults {

/// The CLI key and model id preselected for a new RUDEZ.
std::pair<QString, QString> pick(const SessionRudezState& state);
/// The model preselected when the owner chooses `cli` by hand ("" for none).
QString model(const std::optional<SessionRudezCLI>& cli);
/// The sessions offered for connecting: the server's list, with the linked
/// RUDEZ put first when the list does not name it.
QList<SessionRudezSessionChoice> connectChoices(const SessionRudezState& state);

} // namespace SessionRudezDefaults

} // namespace tolvane
