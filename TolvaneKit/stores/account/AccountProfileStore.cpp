#include "TolvaneKit/stores/account/AccountProfileStore.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {
/// The answer of a profile save: {ok, profile, ...}.
struct AccountProfileStoreSaveAnswer {
    AccountProfile profile;
    static AccountProfileStoreSaveAnswer fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader answer(value, path);
        const QJsonValue profile = answer.raw(u"profile");
        if (profile.isUndefined() || profile.isNull()) throw JsonError(QStringLiteral("profile"), QStringLiteral("missing"));
        return {AccountProfile::fromJson(profile, QStringLiteral("profile"))};
    }
};
} // namespace

AccountProfileStore::AccountProfileStore(ClientFactory client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{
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

AccountProfile AccountProfileStore::decodeAnswer(const QByteArray& bytes)
{
    const json::ObjectReader answer(json::parse(bytes));
    const QJsonValue profile = answer.raw(u"profile");
    if (profile.isUndefined() || profile.isNull()) throw JsonError(QStringLiteral("profile"), QStringLiteral("missing"));
    return AccountProfile::fromJson(profile, QStringLiteral("profile"));
}

QCoro::Task<void> AccountProfileStore::refresh(CancellationToken token)
{
    const quint64 generation = ++m_generation;
    QPointer<AccountProfileStore> self(this);
    std::optional<AccountProfile> read;
    std::optional<QString> failure;
    try {
        const APIClient client = m_client();
        auto fetch = client.getData(Endpoint::accountProfile(std::nullopt), token);
        const QByteArray bytes = co_await std::move(fetch);
        read = decodeAnswer(bytes);
    } catch (const JsonError& e) {
        failure = APIError::decoding(QStringLiteral("account profile"), e.text()).errorDescription();
    } catch (...) {
        const APIError error = APIError::from(std::current_exception());
        if (error.kind() != APIError::Case::cancelled) failure = error.errorDescription();
    }
    if (!self || generation != m_generation || token.isCancelled()) co_return;
    if (read) {
        setProfile(std::move(read));
        setError(std::nullopt);
    } else if (failure) {
        setError(failure);
    }
}

QCoro::Task<bool> AccountProfileStore::save(AccountProfilePatch patch)
{
    if (m_saving || !m_profile) co_return false;
    QPointer<AccountProfileStore> self(this);
    const AccountProfile before = *m_profile;
    const quint64 generation = ++m_generation;
    m_saving = true;
    Q_EMIT savingChanged(true);
    setProfile(patch.appliedLocally(before));
    std::optional<AccountProfile> saved;
    std::optional<QString> failure;
    try {
        const APIClient client = m_client();
        auto put = client.put<AccountProfileStoreSaveAnswer>(Endpoint::accountProfile(std::nullopt),
                                                              patch.toJsonBytes(before.revision));
        const AccountProfileStoreSaveAnswer answer = co_await std::move(put);
        saved = answer.profile;
    } catch (const JsonError& e) {
        failure = APIError::decoding(QStringLiteral("account profile"), e.text()).errorDescription();
    } catch (...) {
        const APIError error = APIError::from(std::current_exception());
        if (error.kind() != APIError::Case::cancelled) failure = error.errorDescription();
    }
    if (!self) co_return false;
    m_saving = false;
    const bool current = generation == m_generation;
    if (saved && current) {
        setProfile(std::move(saved));
        setError(std::nullopt);
    } else if (!saved) {
        // Put back what was shown before this save (a newer read or a
        // sign-out meanwhile wins).
        if (current) setProfile(before);
        if (failure) {
            if (failure != m_error) Log::failure(QStringLiteral("profile sync failed: ") + *failure);
            setError(failure);
        }
    }
    Q_EMIT savingChanged(false);
    co_return saved.has_value();
}

void AccountProfileStore::clear()
{
    ++m_generation;
    setProfile(std::nullopt);
    setError(std::nullopt);
}

void AccountProfileStore::setProfile(std::optional<AccountProfile> profile)
{
    if (profile == m_profile) return;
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

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::AccountProfileStoreSaveAnswer, accountProfileStoreSaveAnswer)
