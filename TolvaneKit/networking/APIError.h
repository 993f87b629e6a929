#pragma once
// The error of every home-server call, with the fixed text the owner sees.
// `from` turns any caught error into one; `fromStatus` tells a restarting
// server (an HTML page, or a 502-504 without a server message) from an
// ordinary HTTP failure.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tolvane {

class APIError : public std::exception {
public:
    enum class Case { badURL, httpStatus, decoding, transport, notAuthenticated, serverRestarting, cancelled, tooLarge };

    static APIError badURL(QString path);
    static APIError httpStatus(int status, QString body);
    static APIError decoding(QString what, QString underlying);
    static APIError transport(QString message);
    static APIError notAuthenticated();
    static APIError serverRestarting();
    static APIError cancelled();
    /// An answer past its size limit, not read on; `from` names who answered
    /// ("the home server" when the transport reports it).
    static APIError tooLarge(QString from = defaultAnswerer());
    static QString defaultAnswerer() { return QStringLiteral("the home server"); }

    Case kind() const { return m_case; }
    /// badURL: the path; decoding: what was read; transport: the message;
    /// tooLarge: who answered.
    const QString& text() const { return m_text; }
    /// httpStatus: the status.
    int status() const { return m_status; }
    /// httpStatus: the body text; decoding: the decoder's description.
    const QString& detail() const { return m_detail; }

    /// The owner's text of this error.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }
    /// 408, 429 and 502-504 statuses, transport failures and a restarting server.
    bool isRetryable() const;

    /// Any error as an APIError (see the mapping in the .cpp).
    static APIError from(std::exception_ptr error);
    static APIError from(const std::exception& error);
    /// `serverRestarting` when `isRestart`, else `httpStatus`.
    static APIError fromStatus(int status, const QString& body);
    /// `fromStatus` with the kept text of raw body bytes (`errorBodyText`).
    static APIError fromResponse(int status, const QByteArray& body);
    static bool isRestart(int status, const QString& body);
    /// The server's own message in a JSON error body ("error" text or
    /// {"message"}, else "message"), trimmed; nothing when absent or blank.
    static std::optional<QString> serverError(const QString& body);
    /// The text kept from an error body: its first 500 bytes as UTF-8, or empty
    /// text when those bytes are not valid UTF-8.
    static QString errorBodyText(const QByteArray& body, qsizetype limit = 500);
    /// Whether `text` holds an HTML tag marker (doctype, html, head, body,
    /// title, meta, script), in any letter case.
    static bool containsHTMLMarker(const QString& text);

    static const QString& restartingMessage();
    static const QString& timedOutMessage();
    static const QString& cannotConnectMessage();
    static const QString& connectionLostMessage();

    friend bool operator==(const APIError& a, const APIError& b)
    {
        return a.m_case == b.m_case && a.m_status == b.m_status && a.m_text == b.m_text && a.m_detail == b.m_detail;
    }

private:
    APIError(Case kind, QString text, int status, QString detail);
    Case m_case;
    QString m_text;
    int m_status = 0;
    QString m_detail;
    QByteArray m_what;
};

} // namespace tolvane
