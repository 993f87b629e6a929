/*
 * Keeps the owner's profile, machine revision and last error in step with the server. refresh
 * makes one read; watch starts with a refresh and then loops over reads that name the revisions
 * already held; save shows a patch at once and rolls it back on failure. Answers to reads pass
 * through apply, which leaves the profile alone while a save runs. reset raises the epoch, and a
 * request that began under an earlier epoch then leaves profile, revision and error as they are.
 */
#include "TolvaneKit/stores/account/AccountProfileStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/account/AccountProfileAPI.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

/// The owner's text of a failed profile request; none for a cancelled one.
std::optional<QString> profileFailureText(std::exception_ptr failure)
{
    // Rethrows to sort the failure by type; whatever is neither a tag error nor a JSON error is
    // turned into an APIError.
    try {
        std::rethrow_exception(failure);
    } catch (const SessionTagError& e) {
        return e.message();
    } catch (const JsonError& e) {
        return QStringLiteral("Unexpected response shape from /api/home/account-profile (%1).").arg(e.text());
    } catch (...) {
        const APIError error = APIError::from(std::current_exception());
        if (error.kind() == APIError::Case::cancelled) return std::nullopt;
        return error.errorDescription();
    }
}

} // namespace

const QString& AccountProfileStore::machineDisplayChangedNotification()
{
    static const QString name = QStringLiteral("TolvaneAccountMachineDisplayChanged");
    return name;
}

AccountProfileStore::AccountProfileStore(ClientFactory client, QObject* parent)
    : AccountProfileStore(std::move(client), Options{}, parent)
{
}

AccountProfileStore::AccountProfileStore(ClientFactory client, Options options, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_options(options)
{
    if (!m_options.clock) m_options.clock = Clock::system();
}

AccountProfileStore::~AccountProfileStore() = default;

AccountProfileAPI AccountProfileStore::api() const
{
    return AccountProfileAPI(m_client(), m_options.session, m_options.requestTimeoutMs);
}

std::optional<QString> AccountProfileStore::account() const
{
    if (!m_profile) return std::nullopt;
    return m_profile->account;
}

ColorScheme AccountProfileStore::colorScheme() const
{
    return m_profile ? schemeOf(m_profile->appearance) : ColorScheme::unknown;
}

ColorScheme AccountProfileStore::schemeOf(const std::optional<QString>& appearance)
{
    if (appearance == QStringLiteral("dark")) return ColorScheme::dark;
    if (appearance == QStringLiteral("light")) return ColorScheme::light;
    return ColorScheme::unknown;
}

bool AccountProfileStore::apply(const AccountProfileResponse& answer)
{
    bool changed = false;
    const qint64 held = m_profile ? m_profile->revision : 0;
    // An older answer is dropped (held 7, answer 6), while an equal revision is let through so
    // that changed content still lands. During a save the optimistic profile stays put.
    if (!m_saving && answer.profile.revision >= held) {
        changed = !m_profile || *m_profile != answer.profile;
        setProfile(answer.profile);
    }
    setError(std::nullopt);
    // consumeMachines stands first because || would skip it, and its announcement, whenever the
    // profile had changed.
    return consumeMachines(answer) || changed;
}

bool AccountProfileStore::consumeMachines(const AccountProfileResponse& answer)
{
    // A missing revision counts as the held one. With 4 held, an answer of 5 announces and is
    // stored; 4 announces if the answer says machines changed; 3 without that mark is ignored.
    const qint64 incoming = answer.machineRevision.value_or(m_machineRevision);
    const bool announce = incoming > m_machineRevision || answer.changed == QStringLiteral("machines");
    m_machineRevision = std::max(m_machineRevision, incoming);
    if (announce) {
        if (m_options.notifications) m_options.notifications->post(machineDisplayChangedNotification());
        MachineNotifications::shared().postAccountMachineDisplayChanged();
        Q_EMIT machineDisplayChanged();
    }
    return announce;
}

void AccountProfileStore::failed(std::exception_ptr failure, const CancellationToken& token)
{
    if (token.isCancelled()) return;
    const std::optional<QString> text = profileFailureText(failure);
    if (!text) return;
    // The watch retries, so a repeated failure with the same text is logged once until the error
    // changes or clears.
    if (m_error != text) Log::failure(QStringLiteral("profile sync failed: ") + *text);
    setError(text);
}

QCoro::Task<void> AccountProfileStore::refresh(CancellationToken token)
{
    QPointer<AccountProfileStore> self(this);
    const quint64 epoch = m_epoch;
    std::optional<AccountProfileResponse> answer;
    std::exception_ptr failure;
    try {
        const AccountProfileAPI client = api();
        auto read = client.index(std::nullopt, std::nullopt, token);
        answer = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may have been destroyed or reset during the await, so self is tested before the
    // epoch is read through it.
    if (!self || epoch != self->m_epoch) co_return;
    if (answer) self->apply(*answer);
    else self->failed(failure, token);
}

QCoro::Task<void> AccountProfileStore::watch(CancellationToken token)
{
    QPointer<AccountProfileStore> self(this);
    auto first = refresh(token);
    co_await std::move(first);
    while (self && !token.isCancelled()) {
        const quint64 epoch = self->m_epoch;
        // Read anew on each pass, as the last answer, a save or a reset may have changed it.
        // Without a profile the read names no profile revision.
        const std::optional<qint64> after =
            self->m_profile ? std::optional<qint64>(self->m_profile->revision) : std::nullopt;
        const qint64 machinesAfter = self->m_machineRevision;
        std::optional<AccountProfileResponse> answer;
        std::exception_ptr failure;
        try {
            const AccountProfileAPI client = self->api();
            auto read = client.index(after, machinesAfter, token);
            answer = co_await std::move(read);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || token.isCancelled()) co_return;
        qint64 pause = 0;
        if (answer) {
            // An answer that brought nothing pauses before the next read, unless the read named no
            // profile revision; an answer from before a reset counts as bringing nothing.
            const bool brought = epoch == self->m_epoch && self->apply(*answer);
            // A held read is paced by the server's hold; one answered with
            // nothing new (a server that does not hold) waits a moment.
            if (!brought && after) pause = kQuietAnswerPauseMs;
        } else {
            // A cancelled request ends the watch even when the token itself is not cancelled.
            if (APIError::from(failure).kind() == APIError::Case::cancelled) co_return;
            if (epoch == self->m_epoch) self->failed(failure, token);
            pause = kFailurePauseMs;
        }
        if (pause == 0) continue;
        Clock* clock = self->m_options.clock;
        try {
            co_await clock->sleepFor(pause, token);
        } catch (...) {
            co_return;
        }
    }
}

QCoro::Task<bool> AccountProfileStore::save(AccountProfilePatch patch)
{
    if (m_saving) co_return false;
    QPointer<AccountProfileStore> self(this);
    const std::optional<AccountProfile> before = m_profile;
    const quint64 epoch = m_epoch;
    m_saving = true;
    Q_EMIT savingChanged(true);
    if (before) setProfile(patch.appliedLocally(*before));
    std::optional<AccountProfileResponse> saved;
    std::exception_ptr failure;
    try {
        const AccountProfileAPI client = api();
        auto put = client.update(patch);
        saved = co_await std::move(put);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store is gone: report whether the server took the patch without touching a member.
    if (!self) co_return saved.has_value();
    self->m_saving = false;
    // A reset meanwhile (a sign-out) wins over this save's answer.
    const bool current = epoch == self->m_epoch;
    if (saved && current) {
        // Set directly rather than through apply: the answer to the save replaces the optimistic
        // copy whatever its revision.
        self->setProfile(saved->profile);
        self->consumeMachines(*saved);
        self->setError(std::nullopt);
    } else if (!saved && current) {
        self->setProfile(before);
        // No token applies to a save, so the error is shown unless the request itself was
        // cancelled.
        self->failed(failure, CancellationToken::none());
    }
    Q_EMIT self->savingChanged(false);
    co_return saved.has_value();
}

void AccountProfileStore::reset()
{
    // Raised before the signals below, so that slots already see the new epoch. m_saving is left
    // alone; a running save clears it when its request ends.
    ++m_epoch;
    m_machineRevision = 0;
    setProfile(std::nullopt);
    setError(std::nullopt);
}

void AccountProfileStore::setProfile(std::optional<AccountProfile> profile)
{
    if (profile == m_profile) return;
    // Taken before the profile is replaced. Both signals go out after the new value is in place,
    // profileChanged first.
    const std::optional<QString> previous = account();
    m_profile = std::move(profile);
    Q_EMIT profileChanged();
    const std::optional<QString> current = account();
    if (previous != current) Q_EMIT accountChanged(previous, current);
}

void AccountProfileStore::setError(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

} // namespace tolvane
