/*
 * Manages the keys for home internet access: reading their state, saving and removing them, and
 * copying them from a password manager item. Input that cannot lead to a useful request is turned
 * away by refuse() before a task starts. Saving and removing pass their reply to applyReply(),
 * which takes the state from it or reads it again; an import gets the state directly. Request
 * failures are carried out of the catch blocks to fail(), which shows and reports them. After
 * waiting, a cancelled token ends the task before the store is used again.
 */
#include "TolvaneKit/stores/settings/HomeInternetStore.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/settings/IntegrationFailure.h"

namespace tolvane {

namespace {

const QString homeInternetFeature = QStringLiteral("Home internet");
const QString homeInternetKind = QStringLiteral("settings_home_internet_error");

// Cuts spaces and tabs from both ends and keeps those in between. Other characters, line breaks
// included, are left as they are.
QString homeInternetTrimmedQuery(const QString& query)
{
    // The bounds are half open. For "  my key" followed by a tab, the size is 9, start moves to 2
    // and end to 8, so the result is the 6 characters "my key".
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(query.at(start))) ++start;
    while (end > start && blank(query.at(end - 1))) --end;
    // For input made up of blanks, start reaches end and the length is 0. The empty result is what
    // searchVault() tests for.
    return query.mid(start, end - start);
}

} // namespace

HomeInternetStore::HomeInternetStore(APIClient client, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_errors(errors)
{
}

// A coroutine, because the report is awaited. The result is false when the store went away during
// that wait, and the caller must then leave its members alone.
QCoro::Task<bool> HomeInternetStore::fail(std::exception_ptr error, QString action, QStringList secrets, CancellationToken token)
{
    const QString text = IntegrationFailure::userText(error, secrets);
    // The error replaces the notice, so a success text from an earlier action does not stand
    // beside the failure.
    m_error = text;
    m_notice.reset();
    Q_EMIT changed();
    auto reporting = IntegrationFailure::logAndReport(m_errors, homeInternetFeature, action, homeInternetKind, text);
    co_await std::move(reporting);
    co_return !token.isCancelled();
}

// For input rejected on the spot. No request was made, so there is nothing to log or report, and
// an existing notice stays.
void HomeInternetStore::refuse(const QString& text)
{
    m_error = text;
    Q_EMIT changed();
}

void HomeInternetStore::load()
{
    OwnedTask::start(this, QStringLiteral("home internet load"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto loading = loadNow(token);
        co_await std::move(loading);
    });
}

QCoro::Task<void> HomeInternetStore::loadNow(CancellationToken token)
{
    // Marks this load as the newest. If a second load starts while the first waits, the first
    // finds a higher number afterwards and drops its answer or its error.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    const APIClient client = m_client;
    // The failure has to leave the catch block before it can be handled, because co_await is not
    // allowed inside a handler.
    std::exception_ptr failure;
    try {
        auto reading = client.get<HomeInternetState>(Endpoint::tailscaleKeys(true), token);
        HomeInternetState answer = co_await std::move(reading);
        token.throwIfCancelled();
        if (generation == m_loadGeneration) m_state = answer;
    } catch (...) {
        if (token.isCancelled()) co_return;
        failure = std::current_exception();
    }
    if (failure && generation == m_loadGeneration) {
        auto failing = fail(failure, QStringLiteral("load"), {}, token);
        if (!co_await std::move(failing)) co_return;
    }
    // Cleared by the newest load alone; an older one that ends early must not hide that another is
    // still running.
    if (generation == m_loadGeneration) m_loading = false;
    Q_EMIT changed();
}

// Takes over the state after a save or a removal. It may wait for a whole reload, so callers check
// the token before they go on.
QCoro::Task<void> HomeInternetStore::applyReply(HomeInternetReply reply, CancellationToken token)
{
    // A reply that holds the state saves a second request. This path sends no signal, since the
    // caller sends changed() after setting its notice.
    if (const std::optional<HomeInternetState> both = reply.state()) {
        m_state = both;
        co_return;
    }
    auto reloading = loadNow(token);
    co_await std::move(reloading);
}

void HomeInternetStore::save(const std::optional<QString>& authKey, const std::optional<QString>& apiToken)
{
    const HomeInternetSaveBody body{authKey, apiToken};
    // Checked before the task starts, so an empty form causes no request.
    if (body.isEmpty()) {
        refuse(QStringLiteral("Paste a key first."));
        return;
    }
    OwnedTask::start(this, QStringLiteral("home internet save"), [this, body](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        std::exception_ptr failure;
        // Declared outside the try because it is used after it. It is read only when no failure
        // was caught, which means the assignment took place.
        HomeInternetReply reply;
        try {
            auto writing = client.put<HomeInternetReply>(Endpoint::tailscaleKeys(false), body.toJsonBytes(), token);
            reply = co_await std::move(writing);
            token.throwIfCancelled();
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            // Both pasted keys go along with the error so that its text can be made without them.
            // A key that was not given goes in as an empty string.
            auto failing = fail(failure, QStringLiteral("save"),
                                {body.authKey.value_or(QString()), body.apiToken.value_or(QString())}, token);
            co_await std::move(failing);
            co_return;
        }
        auto applying = applyReply(reply, token);
        co_await std::move(applying);
        if (token.isCancelled()) co_return;
        m_error.reset();
        // Set after applyReply(), so the pane gets the text together with the new state.
        m_notice = QStringLiteral("Key saved. Saved keys are not shown again.");
        Q_EMIT changed();
    });
}

void HomeInternetStore::remove(const QString& name)
{
    OwnedTask::start(this, QStringLiteral("home internet remove"), [this, name](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        std::exception_ptr failure;
        HomeInternetReply reply;
        try {
            auto removing = client.del<HomeInternetReply>(Endpoint::tailscaleKey(name), std::nullopt, token);
            reply = co_await std::move(removing);
            token.throwIfCancelled();
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            auto failing = fail(failure, QStringLiteral("remove"), {}, token);
            co_await std::move(failing);
            co_return;
        }
        auto applying = applyReply(reply, token);
        co_await std::move(applying);
        if (token.isCancelled()) co_return;
        m_error.reset();
        // The name chooses the text: "authKey" gives the first one and anything else gives the one
        // for the API access token.
        m_notice = name == QLatin1String("authKey") ? QStringLiteral("Auth key removed.") : QStringLiteral("API access token removed.");
        Q_EMIT changed();
    });
}

void HomeInternetStore::searchVault(const QString& query)
{
    // The trimmed text is used both for the check and for the request, so surrounding blanks
    // neither pass as a query nor reach the server.
    const QString trimmed = homeInternetTrimmedQuery(query);
    if (trimmed.isEmpty()) {
        refuse(QStringLiteral("Type part of the item name first."));
        return;
    }
    OwnedTask::start(this, QStringLiteral("home internet search"), [this, trimmed](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        std::exception_ptr failure;
        try {
            auto reading = client.get<VaultKeySearch>(Endpoint::tailscaleKeysSearch(trimmed), token);
            VaultKeySearch answer = co_await std::move(reading);
            token.throwIfCancelled();
            // A search without matches empties the list, while a failed search leaves the earlier
            // items in place.
            m_items = answer.items;
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            auto failing = fail(failure, QStringLiteral("password manager search"), {}, token);
            co_await std::move(failing);
            co_return;
        }
        m_error.reset();
        // Depends on the list just stored, so it must come after the assignment above.
        m_notice = m_items.isEmpty() ? QStringLiteral("No secure note matches. Try fewer letters.") : QStringLiteral("Choose the item.");
        Q_EMIT changed();
    });
}

void HomeInternetStore::importVaultItem(const QString& name, const std::optional<QString>& authField,
                                        const std::optional<QString>& tokenField)
{
    // One field is enough. With neither, the call ends here without a request.
    if (!authField && !tokenField) {
        refuse(QStringLiteral("Pick at least one field."));
        // The refusal sends the end signal too, so a caller that waits for it is not left waiting.
        Q_EMIT importFinished();
        return;
    }
    const HomeInternetImportBody body{name, authField, tokenField};
    OwnedTask::start(this, QStringLiteral("home internet import"), [this, body](CancellationToken token) -> QCoro::Task<void> {
        const APIClient client = m_client;
        std::exception_ptr failure;
        try {
            auto importing = client.post<HomeInternetState>(Endpoint::tailscaleKeysImport(), body.toJsonBytes(), token);
            HomeInternetState answer = co_await std::move(importing);
            token.throwIfCancelled();
            // The answer is the full state, so it is stored directly and no reload follows.
            m_state = answer;
        } catch (...) {
            if (token.isCancelled()) co_return;
            failure = std::current_exception();
        }
        if (failure) {
            auto failing = fail(failure, QStringLiteral("password manager import"), {}, token);
            if (!co_await std::move(failing)) co_return;
        } else {
            m_error.reset();
            m_notice = QStringLiteral("Imported. The keys were copied without being shown.");
            Q_EMIT changed();
        }
        // Sent after success and after a shown failure alike, and it carries no result; the error
        // and notice fields tell which it was. A store that went away has already left above.
        Q_EMIT importFinished();
    });
}

} // namespace tolvane
