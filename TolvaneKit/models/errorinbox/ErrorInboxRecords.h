#pragma once
// The error inbox's answers under "/api/home/errors/": one line per app that
// reported errors (the summary) and, for one app, its error groups with a
// sample each. Decoding is tolerant as elsewhere: counts read each member on
// its own, a group falls back member by member and only a group without a
// text "groupId" fails the whole answer.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>
#include <stdexcept>

namespace tolvane {

struct ErrorInboxCounts {
    qint64 newCount = 0; // "new"
    qint64 open = 0;
    qint64 resolved = 0;
    qint64 muted = 0;

    static ErrorInboxCounts fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ErrorInboxCounts&) const = default;
};

struct ErrorInboxApp {
    QString app;
    ErrorInboxCounts counts;

    const QString& id() const { return app; }
    static ErrorInboxApp fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ErrorInboxApp&) const = default;
};

struct ErrorInboxSummary {
    QList<ErrorInboxApp> apps;

    static ErrorInboxSummary fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ErrorInboxSummary&) const = default;
};

struct ErrorInboxSample {
    std::optional<QString> message;
    std::optional<QString> stack;
    std::optional<QString> platform;
    std::optional<QString> version;
    std::optional<QString> build;
    std::optional<QString> url;
    std::optional<QString> route;
    std::optional<QString> occurredAt;

    /// Message and stack, each left out when none or empty, joined by a line feed.
    QString text() const;
    static ErrorInboxSample fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ErrorInboxSample&) const = default;
};

struct ErrorInboxGroup {
    QString groupId;
    QString title;
    QString kind;
    QString status = QStringLiteral("new");
    qint64 count = 0;
    std::optional<QString> firstSeen;
    std::optional<QString> lastSeen;
    QMap<QString, qint64> platforms;
    QMap<QString, qint64> versions;
    std::optional<bool> reopened;
    std::optional<QString> note;
    std::optional<QString> fixHead;
    std::optional<ErrorInboxSample> sample;

    const QString& id() const { return groupId; }
    static ErrorInboxGroup fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ErrorInboxGroup&) const = default;
};

struct ErrorInboxGroups {
    std::optional<QString> app;
    ErrorInboxCounts counts;
    QList<ErrorInboxGroup> groups;

    static ErrorInboxGroups fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const ErrorInboxGroups&) const = default;
};

/// The common members of both answers, read before the payload. A member of
/// the wrong type makes the envelope absent.
struct ErrorInboxEnvelope {
    std::optional<bool> ok;
    std::optional<QString> error;

    static std::optional<ErrorInboxEnvelope> read(const QByteArray& body);
};

/// A failure of the inbox client; the message is the owner's text.
class ErrorInboxError : public std::runtime_error {
public:
    explicit ErrorInboxError(QString message);
    const QString& message() const { return m_message; }
    bool operator==(const ErrorInboxError& other) const { return m_message == other.m_message; }

private:
    QString m_message;
};

} // namespace tolvane
