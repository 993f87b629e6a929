#pragma once
// The signed-in owner's profile, kept in step with "/api/home/account-profile"
// through `AccountProfileAPI` with a client made at the moment of each
// request. `account` is the profile's account, none while there is no
// profile; `colorScheme` is what the profile asks of the appearance
// (`unknown` for the system's).
//
// Reads (`refresh`, every answer of `watch`) replace the profile only while no
// save runs and only with a revision at least the held one; every answer
// clears `error` and moves the machine revision. `watch` keeps one long-held
// read outstanding until its token is cancelled: the next read at once after
// an answer that brought something new, after a short pause after one that
// did not (a server that does not hold is not flooded), 5 seconds after a
// failure. A newer machine revision or a "machines" change posts
// "TolvaneAccountMachineDisplayChanged". A failure sets `error` (logged once
// per distinct text) and keeps the profile; a cancelled request records
// nothing. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/account/AccountProfile.h"
#include "TolvaneKit/models/account/AccountProfilePatch.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tolvane {

class AccountProfileAPI;
class Clock;
class NotificationHub;

class AccountProfileStore : public QObject {
    Q_OBJECT
public:
    using ClientFactory = std::function<APIClient()>;

    struct Options {
        /// The clock of the watch's pauses (none: the system clock).
        Clock* clock = nullptr;
        /// Where the machine-display notice is posted (none: only the
        /// process-wide machine notifier hears it).
        NotificationHub* notifications = nullptr;
        /// The session of the requests (none: the default mutation session).
        URLSession* session = nullptr;
        qint64 requestTimeoutMs = 40'000;
    };

    /// The name of the notice posted when the owner's machine names or icons changed.
    static const QString& machineDisplayChangedNotification();
    static constexpr qint64 kFailurePauseMs = 5'000;
    static constexpr qint64 kQuietAnswerPauseMs = 1'000;

    explicit AccountProfileStore(ClientFactory client, QObject* parent = nullptr);
    AccountProfileStore(ClientFactory client, Options options, QObject* parent = nullptr);
    ~AccountProfileStore() override;

    const std::optional<AccountProfile>& profile() const { return m_profile; }
    std::optional<QString> account() const;
    ColorScheme colorScheme() const;
    const std::optional<QString>& error() const { return m_error; }
    /// The highest machine revision seen since the start or the last reset.
    qint64 machineRevision() const { return m_machineRevision; }

    /// Reads the profile once. Never throws.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// A read, then long-held reads until `token` is cancelled. Never throws.
    QCoro::Task<void> watch(CancellationToken token);
    /// Forgets the profile, the error and the machine revision; leaves a
    /// running save alone (its answer no longer changes the profile).
    void reset();
    /// The same as `reset`.
    void clear() { reset(); }

    /// Saves a change: false at once (nothing sent) while another save runs.
    /// Otherwise applies the patch's appearance, send-while-working and
    /// helper messages at once, PUTs it (no revision), and takes the server's
    /// profile whatever its revision (true) or restores the profile it had
    /// before (false, with the failure in `error`).
    QCoro::Task<bool> save(AccountProfilePatch patch);
    bool saving() const { return m_saving; }

    /// "dark" and "light" pick that scheme; anything else is the system's.
    static ColorScheme schemeOf(const std::optional<QString>& appearance);

Q_SIGNALS:
    void profileChanged();
    /// The account changed: the old and the new one (each possibly none).
    void accountChanged(std::optional<QString> previous, std::optional<QString> current);
    void errorChanged();
    void savingChanged(bool saving);
    /// A newer machine revision or a "machines" change arrived.
    void machineDisplayChanged();

private:
    AccountProfileAPI api() const;
    /// Applies a read answer; true when it brought anything new.
    bool apply(const AccountProfileResponse& answer);
    /// True when the answer brought a newer machine revision or a "machines" change.
    bool consumeMachines(const AccountProfileResponse& answer);
    /// Records a failure (nothing for a cancelled one).
    void failed(std::exception_ptr failure, const CancellationToken& token);
    void setProfile(std::optional<AccountProfile> profile);
    void setError(std::optional<QString> error);

    ClientFactory m_client;
    Options m_options;
    std::optional<AccountProfile> m_profile;
    std::optional<QString> m_error;
    qint64 m_machineRevision = 0;
    /// Raised by every reset: an answer to a request sent before it is dropped.
    quint64 m_epoch = 0;
    bool m_saving = false;
};

} // namespace tolvane
