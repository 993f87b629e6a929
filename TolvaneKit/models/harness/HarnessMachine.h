#pragma once
// A machine as the harness screens list it: its key and display label.
// Decoded strictly from the harness matrix ("key" and "label" required text).

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace tolvane {

struct HarnessMachine {
    QString key;
    QString label;

    HarnessMachine() = default;
    HarnessMachine(QString key, QString label) : key(std::move(key)), label(std::move(label)) {}

    /// The identity: the key (two machines with one key and different labels
    /// share it but are not equal).
    const QString& id() const { return key; }

    static HarnessMachine fromJson(const QJsonValue& value, const QString& path = {});
    template <class Node> static HarnessMachine readNode(Node& node);

    /// The machines of a registry order while no matrix is loaded: one per id,
    /// labelled with the row name `rowName` gives, else the id itself.
    static QList<HarnessMachine> fallback(const QStringList& orderedIDs,
                                          const std::function<std::optional<QString>(const QString&)>& rowName);

    friend bool operator==(const HarnessMachine&, const HarnessMachine&) = default;
};

size_t qHash(const HarnessMachine& machine, size_t seed = 0);

} // namespace tolvane
