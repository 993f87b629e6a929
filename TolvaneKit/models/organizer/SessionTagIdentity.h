#pragma once
// A session named by machine, CLI and id as plain texts: the key of tagged
// sessions, of pinned-order lists and of several feature clients.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct SessionTagIdentity {
    QString machine = QStringLiteral("server");
    QString cli;
    QString id;

    /// "machine" optional (absent or null: "server"), "cli" and "id" required
    /// texts. A machine or CLI key holding "|" fails, so `rowKey` names one
    /// session.
    static SessionTagIdentity fromJson(const QJsonValue& value, const QString& path);
    /// All three keys, always.
    QJsonObject toJson() const;

    /// machine + "|" + cli + "|" + id, unescaped.
    QString rowKey() const;

    bool operator==(const SessionTagIdentity&) const = default;
};

size_t qHash(const SessionTagIdentity& identity, size_t seed = 0);

} // namespace tolvane
