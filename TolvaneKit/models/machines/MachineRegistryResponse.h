#pragma once
// The answer of GET "/api/home/machines" (read only, never written).

#include "TolvaneKit/models/machines/MachineRow.h"

#include <QtCore/QList>

namespace tolvane {

struct MachineRegistryResponse {
    /// True when "ok" is missing or null; an "ok" that is not a bool fails the
    /// answer rather than reading as success.
    bool ok = true;
    /// "machines", read leniently: missing or null is empty, a row that fails
    /// (no string "id") is skipped; a value that is not a list fails the answer.
    QList<MachineRow> rows;

    static MachineRegistryResponse fromJson(const QJsonValue& value, const QString& path);
    /// Reads answer bytes straight into the answer.
    static MachineRegistryResponse fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static MachineRegistryResponse readNode(Node& node);

    friend bool operator==(const MachineRegistryResponse&, const MachineRegistryResponse&) = default;
};

} // namespace tolvane
