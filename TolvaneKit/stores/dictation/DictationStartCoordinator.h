#pragma once
// Starts dictation at once with the words at hand and refreshes the owner's
// word list beside it: a changed list is saved in the words cache and handed
// to the running engine. At most one refresh runs; a new start cancels the
// previous one, and so does destroying the coordinator. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class DictationWordsCache;

class DictationStartCoordinator : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<QList<DictationWord>>()>;
    using WordsUpdated = std::function<void(const QList<DictationWord>&)>;

    struct Request {
        QString startingText;
        std::optional<DictationStartPosition> position;
        /// The words to start with; none: the cache's words.
        std::optional<QList<DictationWord>> words;
        QString telemetrySource;
        qint64 tappedAtNs = 0;
        std::function<QString()> currentText;
        std::function<void(const QString&)> onText;
        /// Loads the owner's list; none: no refresh.
        Refresh refresh;
        WordsUpdated onWordsUpdated;
    };

    /// `cache` may be null (no cached words, nothing saved).
    explicit DictationStartCoordinator(DictationWordsCache* cache, QObject* parent = nullptr);
    ~DictationStartCoordinator() override;

    const QList<DictationWord>& cachedWords() const { return m_cachedWords; }
    bool isRefreshing() const { return m_refreshing; }

    /// Chooses the words, starts the engine unless it is already starting or
    /// recording, then (re)starts the words refresh.
    void start(DictationEngine* engine, Request request);

private:
    DictationWordsCache* m_cache;
    QList<DictationWord> m_cachedWords;
    CancellationToken m_refreshToken = CancellationToken::none();
    bool m_refreshing = false;
};

} // namespace tolvane
