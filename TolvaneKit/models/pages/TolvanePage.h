#pragma once
// A page that an agent published on the pages host, as the pages routes
// describe it, and a page link found in message text.
//
// Page address grammar (`TolvanePageLink`): the pages origin exactly as
// configured ("https://pages.tolvane.app", case-sensitive), "/p/", a page id
// of exactly 22 of [A-Za-z0-9_-], an optional "/", and an optional run that
// starts with "?" or "#". Text that does not hold the origin's address prefix
// costs one vectorised byte scan (for its "/") and nothing more; `find` reads
// the text by plain scans that give exactly the matches of `findRegex`.

#include "TolvaneKit/models/pages/TolvanePagesHost.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct TolvanePage {
    struct SessionRef {
        QString machine; // "machine"
        QString cli;     // "cli"
        QString id;      // "id"
        bool operator==(const SessionRef&) const = default;
        static SessionRef fromJson(const QJsonValue& value, const QString& path);
        QJsonObject toJson() const;
    };

    QString pageId;                     // "pageId"
    QString title;                      // "title"
    QString url;                        // "url"
    qint64 version = 0;                 // "version"
    std::optional<QString> createdAt;   // "createdAt"
    std::optional<QString> updatedAt;   // "updatedAt"
    std::optional<SessionRef> sessionRef;   // "sessionRef"
    std::optional<QString> sessionTitle;    // "sessionTitle"

    bool operator==(const TolvanePage&) const = default;
    const QString& id() const { return pageId; }

    /// Throws JsonError for a missing required key or a value of the wrong type.
    static TolvanePage fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;

    /// "Updated <age> · version N"; the age is "a while ago" without a
    /// readable `updatedAt`, "just now" under a minute (or in the future).
    QString updatedLine(const QDateTime& now) const;
    /// "<Cli> session on <machine short name>", empty without a session.
    QString sessionName() const;
    /// "Made outside a session" or "Made by <sessionName>".
    QString madeByLine() const;
    /// "Not linked to a session" or "Sends saves to: <safe session title>".
    QString sendsLine() const;
};

/// The age in full units: "1 minute ago", "3 hours ago", "2 weeks ago".
QString pagesFullRelativeAge(const QDateTime& date, const QDateTime& now);

struct TolvanePageLink {
    QString pageId;
    std::optional<QString> linkText; // the trimmed text of a markdown link, when there was one

    bool operator==(const TolvanePageLink&) const = default;
    const QString& id() const { return pageId; }
    /// The canonical address: origin + "/p/" + id + "/".
    QUrl url() const;

    /// Every page link of `text`, unique by id in first-seen order; a later
    /// markdown link gives an earlier bare one its text.
    static QList<TolvanePageLink> find(const QString& text);
    /// The link when the whole text (trimmed) is exactly one page link.
    static std::optional<TolvanePageLink> standalone(const QString& text);
    /// The page id when `text` is exactly one page address.
    static std::optional<QString> pageIdFrom(const QString& text);

    /// The three patterns of the origin in force (compiled once per origin).
    struct Patterns {
        QRegularExpression pageIdRegex;
        QRegularExpression standaloneRegex;
        QRegularExpression findRegex;
    };
    static const Patterns& patterns();
    static const Patterns& patterns(const TolvanePagesHost::Origin& origin);
};

} // namespace tolvane
