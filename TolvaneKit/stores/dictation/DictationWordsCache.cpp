/*
 * Keeps one word list in memory and mirrors it to preferences under a key built from the prefix
 * and the active account. The constructor, `adopt` and `clear` settle which account is active;
 * `save` writes under it, and `loadFromDisk` replaces the memory copy from it. `refresh` passes a
 * fetched list through `save` and, while the cache lives, answers a failure with the words at
 * hand. m_hasPersistedList tells a list known to be empty from no list at all, which decides
 * whether a failure is shown.
 */
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

// Rethrows to recover the exception's type: a DictationWordsError gives its own message, anything
// else goes through APIError. `error` must not be null, since rethrowing a null pointer is
// undefined.
QString dictationUserText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DictationWordsError& refused) {
        return refused.message();
    } catch (...) {
        return APIError::from(std::current_exception()).errorDescription();
    }
}

} // namespace

DictationWordsCache::DictationWordsCache(Preferences* defaults, QString prefix)
    : m_defaults(defaults), m_prefix(std::move(prefix))
{
    if (m_defaults) {
        if (std::optional<QString> last = m_defaults->string(m_prefix + QStringLiteral(".lastAccount")))
            m_activeAccount = *last;
    }
    loadFromDisk(m_activeAccount);
}

QString DictationWordsCache::wordsKey(const std::optional<QString>& account) const
{
    // With prefix "p", account "ann" gives "p.words.ann"; no account or an empty one gives
    // "p.words._default".
    const QString name = account && !account->isEmpty() ? *account : QStringLiteral("_default");
    return m_prefix + QStringLiteral(".words.") + name;
}

void DictationWordsCache::loadFromDisk(const std::optional<QString>& account)
{
    // Reset first, so that each early return below leaves an empty list marked as not persisted,
    // not the previous account's words.
    m_words.clear();
    m_hasPersistedList = false;
    if (!m_defaults) return;
    const QString key = wordsKey(account);
    const QVariant stored = m_defaults->value(key);
    if (!stored.isValid()) return;
    try {
        m_words = json::decodeList<DictationWord>(json::parse(stored.toByteArray()), key);
        m_hasPersistedList = true;
    } catch (const std::exception&) {
        // Bytes that don't decode are removed, so the next load finds no value; the flag is still
        // false here, as if nothing had been stored.
        m_defaults->remove(key);
        m_words.clear();
    }
}

void DictationWordsCache::save(const QList<DictationWord>& words)
{
    m_words = words;
    // Set for an empty list and without preferences too: the flag means that a list is known, not
    // that it has words.
    m_hasPersistedList = true;
    if (m_defaults) m_defaults->setValue(wordsKey(m_activeAccount), DictationWord::listBytes(words));
}

void DictationWordsCache::adopt(const QString& account)
{
    const QString name = account.trimmed();
    if (name.isEmpty()) return;
    // Adopting the active account again stops before the reload, so the words in memory stay as
    // they are.
    if (m_activeAccount && *m_activeAccount == name) return;
    // Read before the assignment below. Only the step from no account to a first one may move the
    // unnamed list; a switch between two accounts carries no words across.
    const bool hadAccount = m_activeAccount.has_value();
    m_activeAccount = name;
    if (m_defaults) {
        m_defaults->setValue(m_prefix + QStringLiteral(".lastAccount"), name);
        const QString own = wordsKey(name);
        // An account that already has a stored list keeps it. Otherwise, going from no account to
        // "ann" copies the value of ".words._default" to ".words.ann" and then removes the unnamed
        // key.
        if (!m_defaults->contains(own) && !hadAccount) {
            const QString unnamed = wordsKey(std::nullopt);
            if (m_defaults->contains(unnamed)) {
                m_defaults->setValue(own, m_defaults->value(unnamed));
                m_defaults->remove(unnamed);
            }
        }
    }
    // Must follow the move, because it reads the key just written. Without preferences it leaves
    // the list empty.
    loadFromDisk(name);
}

void DictationWordsCache::clear()
{
    if (m_defaults) {
        // The key depends on m_activeAccount, so the removals come before the reset. Lists stored
        // for other accounts stay.
        m_defaults->remove(wordsKey(m_activeAccount));
        m_defaults->remove(wordsKey(std::nullopt));
        m_defaults->remove(m_prefix + QStringLiteral(".lastAccount"));
    }
    m_activeAccount.reset();
    m_words.clear();
    m_hasPersistedList = false;
}

QCoro::Task<DictationWordsCache::RefreshResult> DictationWordsCache::refresh(Fetch fetch, Report report,
                                                                            InteractionRecorder* recorder)
{
    // Taken before the first suspension. After the await `this` may be gone, so this pointer is
    // asked before any member is used.
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failed;
    try {
        QList<DictationWord> fetched = co_await fetch();
        if (alive.expired()) co_return RefreshResult{fetched, std::nullopt, true};
        save(fetched);
        co_return RefreshResult{fetched, std::nullopt, true};
    } catch (...) {
        failed = std::current_exception();
    }
    if (alive.expired()) co_return RefreshResult{};
    // Checked ahead of the recorder and the report, so a cancelled fetch only hands back the
    // current words, without an error text.
    if (APIError::from(failed).kind() == APIError::Case::cancelled) co_return RefreshResult{m_words, std::nullopt, false};
    const QString message = dictationUserText(failed);
    if (recorder) {
        InteractionEvent::Target target;
        target.action = QStringLiteral("dictation_words_refresh");
        target.label = QStringLiteral("Dictation words");
        target.role = QStringLiteral("network");
        target.path = DictationWordsAPI::path;
        InteractionDetail detail;
        detail.insert(QStringLiteral("reason"), InteractionDetailValue::string(QStringLiteral("dictation_words_refresh_failed")));
        recorder->record(InteractionKind::error, target, std::nullopt, InteractionOutcome::error, std::nullopt, detail);
    }
    if (report) report(QStringLiteral("dictation words refresh failed: ") + message);
    // After an earlier save of an empty list the flag is true, so the message stays hidden
    // although there are no words to show.
    const bool visible = m_words.isEmpty() && !m_hasPersistedList;
    co_return RefreshResult{m_words, visible ? std::optional<QString>(message) : std::nullopt, false};
}

QCoro::Task<DictationWordsCache::RefreshResult> DictationWordsCache::refresh(APIClient client,
                                                                            InteractionRecorder* recorder,
                                                                            CancellationToken token)
{
    // The captures live in the closure, not in the lambda's coroutine frame. The other `refresh`
    // holds the `Fetch` as its own parameter across the await, which keeps `client` and `token`
    // valid.
    Fetch fetch = [client, token]() -> QCoro::Task<QList<DictationWord>> {
        QList<DictationWord> words = co_await DictationWordsAPI(client).load(token);
        co_return words;
    };
    Report report = [client](const QString& line) {
        const QJsonObject body{{QStringLiteral("kind"), QStringLiteral("dictation_words_error")},
                               {QStringLiteral("build"), AppLogBuild::current()},
                               {QStringLiteral("detail"), line.left(500)}};
        // Built before the task starts, so the task carries finished bytes. It is given the
        // application object as its owner, because the cache is no QObject and may go first.
        QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // Nobody waits for the report; its answer and failure are ignored.
        OwnedTask::start(QCoreApplication::instance(), QStringLiteral("dictation words report"),
                         [client, bytes](CancellationToken) -> QCoro::Task<void> {
                             try {
                                 co_await client.postData(Endpoint::appLog(), bytes);
                             } catch (...) {
                             }
                         });
    };
    RefreshResult result = co_await refresh(std::move(fetch), std::move(report), recorder);
    co_return result;
}

} // namespace tolvane
