#pragma once
// The one line per machine shown under the session list when the fleet
// search did not give that machine's catalog in full.

#include "TolvaneKit/models/sessions/FleetCatalogNotice.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct FleetStatusNotice {
    /// The machine key the line is about (also its id).
    QString owner;
    QString message;
    bool isError = false;

    QString id() const { return owner; }
    /// `ownerName` (the machine's name as the caller knows it, e.g.
    /// `MachineDisplayStore::defaultName(owner)`) + ": " + message.
    QString labeledMessage(const QString& ownerName) const;

    /// The lines for the error texts and notices of a search answer, one per
    /// machine at most, in ascending key order. `notices` none and an empty
    /// map are told apart.
    static QList<FleetStatusNotice> catalog(const QMap<QString, QString>& errors,
                                            const std::optional<QMap<QString, FleetCatalogNotice>>& notices);

    bool operator==(const FleetStatusNotice&) const = default;
};

} // namespace tolvane
