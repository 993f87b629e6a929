#pragma once
// The machines whose offline line the owner hid until they answer again: a
// set of raw machine keys kept in the preferences under "tn-offline-hidden"
// as compact JSON text (a sorted array of strings; the empty set is "[]").
// Every reader decodes the stored text afresh.

#include "TolvaneKit/models/sessions/FleetMachineReach.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class Preferences;

namespace OfflineMachineHides {

/// "tn-offline-hidden".
const QString& key();

/// A JSON array of strings; anything else (not JSON, not an array, a
/// non-string element) is the empty set. Duplicates fold.
QSet<QString> decode(const QString& text);
/// The keys in ascending order as compact JSON, e.g. ["mac","server"].
QString encode(const QSet<QString>& hidden);

/// The stored set ("[]" when nothing is stored).
QSet<QString> load(const Preferences& defaults);
/// Adds `machines` to the stored set and writes it back.
void hide(const QList<QString>& machines, Preferences& defaults);

/// The hidden set without the machines that answered: a key the map lists as
/// "slow", or as "ok" with an "elapsedMs" above 0, is forgotten; every other
/// key stays (all of them with no map or an empty one).
QSet<QString> forgetAnswered(const QSet<QString>& hidden,
                             const std::optional<QMap<QString, FleetMachineReach>>& machines);
/// The same applied to the stored set; writes only when the set changed.
void forgetAnswered(const std::optional<QMap<QString, FleetMachineReach>>& machines, Preferences& defaults);

/// "<name> is offline" for one name, else "<count> computers are offline".
QString offlineText(const QList<QString>& names);

} // namespace OfflineMachineHides
} // namespace tolvane
