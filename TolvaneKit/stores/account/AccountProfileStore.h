#pragma once
// The signed-in owner's profile: read from "/api/home/account-profile"
// (answer {ok, profile, changed, machineRevision}) with a client made at the
// moment of each read. `account` is the profile's account, none while there
// is no profile; `colorScheme` is what the profile asks of the appearance
// (`unknown` for the system's). A failed or malformed read keeps the profile
// and sets `error`. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/account/AccountProfile.h"
#include "TolvaneKit/models/account/AccountProfilePatch.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class AccountProfileStore : public QObject {
    Q_OBJECT
public:
    using ClientFactory = std::function<APIClient()>;

    explicit AccountProfileStore(ClientFactory client, QObject* parent = nullptr);

    const std::optional<AccountProfile>& profile() const { return m_profile; }
    std::optional<QString> account() const;
    ColorScheme colorScheme() const;
    const std::optional<QString>& error() const { return m_error; }

    /// Reads the profile once. Never throws; a late answer of a superseded
    /// read is dropped.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// Forgets the profile (the owner's account becomes none).
    void clear();

    /// Saves a change: false at once (nothing changed) while another save
    /// runs or before the profile is known. Otherwise applies the patch's
    /// local fields at once, PUTs it with the profile's revision, and takes
    /// the server's profile (true) or restores the profile it had before
    /// (false, with the failure in `error` and one "profile sync failed"
    /// line when that text is new; a cancelled save records nothing).
    QCoro::Task<bool> save(AccountProfilePatch patch);
    bool saving() const { return m_saving; }

    /// The profile of one answer's bytes; throws on a malformed answer.
    static AccountProfile decodeAnswer(const QByteArray& bytes);
    /// "dark" and "light" pick that scheme; anything else is the system's.
    static ColorScheme schemeOf(const std::optional<QString>& appearance);

Q_SIGNALS:
    void profileChanged();
    /// The account changed: the old and the new one (each possibly none).
    void accountChanged(std::optional<QString> previous, std::optional<QString> current);
    void errorChanged();
    void savingChanged(bool saving);

private:
    void setProfile(std::optional<AccountProfile> profile);
    void setError(std::optional<QString> error);

    ClientFactory m_client;
    std::optional<AccountProfile> m_profile;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
    bool m_saving = false;
};

} // namespace tolvane
