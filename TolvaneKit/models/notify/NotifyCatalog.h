#pragma once
// The fixed texts of the notification settings: the switches as the settings
// page groups them (id, label, help), the event kind names, the texts of the
// server's decision reasons and the machine names; and two canned server
// documents (settings and status) for running the page on fixed data.

#include "TolvaneKit/models/notify/NotifySettings.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct MachineDirectory;
struct NotifyStatus;

struct NotifyToggle {
    /// The toggle id; also the objectName of its switch.
    QString id;
    QString label;
    QString help;
    bool operator==(const NotifyToggle&) const = default;
};

namespace NotifyCatalog {

const QList<NotifyToggle>& whereToggles();
const QList<NotifyToggle>& whatToggles();
const QList<NotifyToggle>& whoToggles();
const QList<NotifyToggle>& arrivalToggles();
const NotifyToggle& quietToggle();
const NotifyToggle& quietNeedsToggle();
/// All fifteen switches: where, what, who, arrivals, quiet, quiet-needs.
const QList<NotifyToggle>& all();
/// Event kind -> display name (six entries).
const QMap<QString, QString>& kinds();
/// Decision reason code -> display text (eleven entries).
const QMap<QString, QString>& reasons();
/// Machine key -> display name over `directory`'s order (first entry wins;
/// an id without a row names itself).
QMap<QString, QString> machines(const MachineDirectory& directory);
/// The same over the process-wide machine registry, read afresh each time
/// (defined with the registry store).
QMap<QString, QString> machines();

} // namespace NotifyCatalog

namespace NotifyFixture {

const QString& settingsJSON();
const QString& statusJSON();
/// Decoded afresh on each read; none when it does not decode.
std::optional<NotifySettings> settings();
std::optional<NotifyStatus> status();

} // namespace NotifyFixture
} // namespace tolvane
