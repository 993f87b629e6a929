#pragma once
// The owner's own names and icons of machines: which name and icon a machine
// shows (the owner's choice, else the machine registry, else built-in
// defaults), loading the choices, and validating and saving edits.
//
// Main thread only. A successful save announces
// `MachineNotifications::accountMachineDisplayChanged`; a failed one keeps
// the choices, sets `error` and sends an error report through the
// application's error outbox. A result that arrives
// after a newer one was applied is dropped.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineDisplay.h"
#include "TolvaneKit/networking/machines/MachineDisplayAPI.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class ErrorOutbox;

class MachineDisplayStore : public QObject {
    Q_OBJECT
public:
    /// `machines` starts as `defaults()`, no error. Choices are read and saved
    /// on `session` (not owned); error reports of failed saves go to `errors`
    /// (which outlives the store).
    MachineDisplayStore(APIClient client, URLSession* session, ErrorOutbox& errors, QObject* parent = nullptr);

    const QMap<QString, MachineDisplay>& machines() const { return m_machines; }
    const std::optional<QString>& error() const { return m_error; }

    /// Loads the choices; never throws. A failure keeps `machines`; the same
    /// failure text twice is logged once.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// Validates the draft for every ready machine and saves it. Gives nothing
    /// on success, the failure text otherwise; never throws.
    QCoro::Task<std::optional<QString>> save(QMap<QString, MachineDisplay> draft);

    /// The chosen name (even an empty one), else `defaultName`.
    QString name(const QString& machine) const;
    /// The chosen icon (even an empty one), else the registry row's non-empty
    /// icon, else the default icon ("server").
    QString icon(const QString& machine) const;

    /// "server" named "Server" with the icon "server".
    static const QMap<QString, MachineDisplay>& defaults();
    /// The registry's name, else the default name, else the key.
    static QString defaultName(const QString& machine);
    /// The raw keys of the registry's ready machines in display order.
    static QStringList machineKeys();
    /// Whether a choice may be saved: a name that is not blank, at most 40
    /// characters, on one line, and an icon of the catalogue.
    static bool isValid(const MachineDisplay& display);
    /// "Enter a machine name and choose a supported icon for each machine."
    static const QString& invalidDraftMessage();

Q_SIGNALS:
    void machinesChanged();
    void errorChanged();
    void changed();

private:
    void applyAnswer(const QMap<QString, MachineDisplay>& answer);
    void setError(std::optional<QString> error);

    MachineDisplayAPI m_api;
    ErrorOutbox* m_errors;
    QMap<QString, MachineDisplay> m_machines;
    std::optional<QString> m_error;
    quint64 m_startedGeneration = 0;
    quint64 m_appliedGeneration = 0;
};

} // namespace tolvane
