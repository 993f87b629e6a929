/*
 * Chooses a word list synchronously, hands it to an idle engine, then runs the request's loader in
 * an owned task and compares the result with that choice. The task captures the chosen list, weak
 * pointers to coordinator and engine, and the token of its own start. Cache, engine and callback
 * hear of the fresh list only when it differs from the chosen one.
 */
#include "TolvaneKit/stores/dictation/DictationStartCoordinator.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"

#include <QtCore/QPointer>

namespace tolvane {

DictationStartCoordinator::DictationStartCoordinator(DictationWordsCache* cache, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
{
    if (m_cache) m_cachedWords = m_cache->words();
}

DictationStartCoordinator::~DictationStartCoordinator()
{
    m_refreshToken.cancel();
}

void DictationStartCoordinator::start(DictationEngine* engine, Request request)
{
    // An engaged but empty `request.words` counts as a choice and starts with no words; only an
    // absent one falls back to the cache.
    const QList<DictationWord> chosen = request.words ? *request.words : (m_cache ? m_cache->words() : QList<DictationWord>());
    m_cachedWords = chosen;
    // A busy engine keeps its running session and drops this request's text and callbacks, but the
    // refresh below still runs and can update its words.
    if (engine && !engine->isStarting() && !engine->isRecording()) {
        DictationEngine::Start start;
        start.startingText = request.startingText;
        start.position = request.position;
        start.words = chosen;
        start.telemetrySource = request.telemetrySource;
        start.tappedAtNs = request.tappedAtNs;
        start.currentText = request.currentText;
        start.onText = request.onText;
        engine->start(std::move(start));
    }

    m_refreshToken.cancel();
    m_refreshing = false;
    if (!request.refresh) return;
    m_refreshToken = CancellationToken();
    m_refreshing = true;
    QPointer<DictationStartCoordinator> self(this);
    QPointer<DictationEngine> weakEngine(engine);
    Refresh refresh = request.refresh;
    WordsUpdated updated = request.onWordsUpdated;
    // The task checks this copy, because m_refreshToken is replaced by the next start.
    const CancellationToken token = m_refreshToken;
    OwnedTask::start(
        this, QStringLiteral("dictation words refresh"),
        [self, weakEngine, refresh, updated, chosen, token](CancellationToken) -> QCoro::Task<void> {
            QList<DictationWord> fresh;
            bool failed = false;
            try {
                auto loading = refresh();
                fresh = co_await std::move(loading);
            } catch (...) {
                failed = true; // the callback's business; dictation keeps its words
            }
            // Comes before any member is touched: a superseded refresh must not clear
            // m_refreshing, which by then describes the newer one.
            token.throwIfCancelled();
            if (failed) {
                if (self) self->m_refreshing = false;
                co_return;
            }
            if (!self) co_return;
            self->m_refreshing = false;
            self->m_cachedWords = fresh;
            if (fresh == chosen) co_return;
            if (self->m_cache) self->m_cache->save(fresh);
            if (weakEngine) weakEngine->updateWords(fresh);
            if (updated) updated(fresh);
        },
        m_refreshToken);
}

} // namespace tolvane
