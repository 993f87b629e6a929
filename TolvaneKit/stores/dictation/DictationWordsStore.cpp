/*
 * Runs each load and save as a coroutine that catches any failure and then ends in `adopt` or
 * `fail`, both of which emit changed(). A weak pointer taken before the await decides whether the
 * store may still be used after it. The list shown and cached is the server's answer, not the one
 * the caller passed.
 */
#include "TolvaneKit/stores/dictation/DictationWordsStore.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"

#include <QtCore/QPointer>

namespace tolvane {

DictationWordsStore::DictationWordsStore(APIClient client, DictationWordsCache* cache, QObject* parent)
    : QObject(parent), m_api(std::move(client)), m_cache(cache)
{
}

QString DictationWordsStore::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DictationWordsError& e) {
        return e.message();
    } catch (...) {
        return APIError::from(std::current_exception()).errorDescription();
    }
}

void DictationWordsStore::adopt(QList<DictationWord> words)
{
    m_words = std::move(words);
    if (m_cache) m_cache->save(m_words);
    // Cleared before the signal, so a listener that reads both getters sees the new list without
    // an old error.
    m_errorMessage.reset();
    emit changed();
}

void DictationWordsStore::fail(QString message)
{
    m_errorMessage = std::move(message);
    emit changed();
}

QCoro::Task<void> DictationWordsStore::load()
{
    QPointer<DictationWordsStore> self(this);
    // Copied into the coroutine frame, because m_api would go with the store while the request
    // still runs.
    const DictationWordsAPI api = m_api;
    std::exception_ptr failure;
    QList<DictationWord> words;
    try {
        words = co_await api.load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) self->fail(describe(failure));
    else self->adopt(std::move(words));
}

QCoro::Task<bool> DictationWordsStore::save(QList<DictationWord> list)
{
    QPointer<DictationWordsStore> self(this);
    const DictationWordsAPI api = m_api;
    std::exception_ptr failure;
    QList<DictationWord> words;
    try {
        words = co_await api.save(std::move(list));
    } catch (...) {
        failure = std::current_exception();
    }
    // False here says only that the store is gone; the request itself may have succeeded.
    if (!self) co_return false;
    if (failure) {
        self->fail(describe(failure));
        co_return false;
    }
    self->adopt(std::move(words));
    co_return true;
}

} // namespace tolvane
