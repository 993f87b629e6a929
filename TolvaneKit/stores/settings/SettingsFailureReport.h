#pragma once
// The report of a failed load or save in a settings pane: one JSON record
// {"build", "endpoint": "settings/<area>", "errorMessage", "detail":
// "settings/<area>: <message>"} posted to "/api/app-log". The message is the
// owner's text of the error cut to its first 500 user-perceived characters.
//
// A report passes the error outbox's one throttle (10 per 60 s for the whole
// process, one per distinct failure) before it is sent, so a pane failing in
// a loop cannot flood the server. The pane does not wait for the report and
// learns nothing of its fate; a report that cannot be sent is dropped. Main
// thread.

#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace tolvane {

class ErrorOutbox;

/// The report's body; all four members are always written, in this order.
struct NativeSettingsErrorLog {
    QString build;
    QString endpoint;
    QString errorMessage;
    QString detail;

    /// The record of a failure in `area` with the owner's text `message`.
    static NativeSettingsErrorLog make(const QString& area, const QString& message, const QString& build);
    QByteArray toJsonBytes() const;
};

namespace SettingsFailureReport {

inline constexpr int maxMessageCharacters = 500;
/// The kind the shared throttle counts these reports under.
inline const QString kind = QStringLiteral("settings_error");
/// `message` cut to its first `maxMessageCharacters` grapheme clusters (an
/// emoji or a letter with its combining marks counts once).
QString cutMessage(const QString& message);
/// "settings/<area>: <message cut to 500 characters>".
QString detail(const QString& area, const QString& message);

} // namespace SettingsFailureReport

/// Posts the report of `error` in `area` with `client` unless the throttle of
/// `outbox` refuses it (no outbox: nothing is sent). Returns at once; true
/// when a send was started.
bool reportSettingsFailure(const APIClient& client, ErrorOutbox* outbox, const QString& area,
                           const std::exception_ptr& error);

} // namespace tolvane
