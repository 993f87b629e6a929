#pragma once
// The owner's custom dictation words kept on this device, one list per
// signed-in account, so dictation starts with them before the server answers;
// refreshed from the server on request. The application makes one cache at
// launch; the shell calls `adopt` when the account is known and `clear` on
// sign-out. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class InteractionRecorder;
class Preferences;

class DictationWordsCache {
public:
    static inline const QString defaultPrefix = QStringLiteral("tolvane.dictationWords");

    struct RefreshResult {
        QList<DictationWord> words;
        std::optional<QString> visibleError;
        bool succeeded = false;
        bool operator==(const RefreshResult&) const = default;
    };
    using Fetch = std::function<QCoro::Task<QList<DictationWord>>()>;
    using Report = std::function<void(const QString& line)>;

    /// `defaults` null: memory only. Starts on the account remembered under
    /// prefix + ".lastAccount" (or the "_default" list) and loads its list.
    explicit DictationWordsCache(Preferences* defaults = nullptr, QString prefix = defaultPrefix);
    DictationWordsCache(const DictationWordsCache&) = delete;
    DictationWordsCache& operator=(const DictationWordsCache&) = delete;

    const QList<DictationWord>& words() const { return m_words; }
    bool hasPersistedList() const { return m_hasPersistedList; }
    bool hasSavedWords() const { return !m_words.isEmpty() || m_hasPersistedList; }
    const std::optional<QString>& activeAccount() const { return m_activeAccount; }

    /// Makes the list the active one and stores it for the active account.
    void save(const QList<DictationWord>& words);
    /// Switches to the account's list (the words saved before any account was
    /// known move to the first account adopted). Blank names change nothing.
    void adopt(const QString& account);
    /// Sign-out: forgets the active list, the unnamed list and the last account.
    void clear();

    /// Fetches; on success stores and returns the list. On failure keeps the
    /// cached list, records a "dictation_words_refresh" interaction and
    /// reports "dictation words refresh failed: <text>"; the text is visible
    /// only when nothing was ever cached. Cancellation reports nothing.
    /// A cache destroyed while the fetch runs is not touched after it: the
    /// fetched words are returned unsaved (a failure returns none), and the
    /// recorder, which belongs with the cache, is left alone.
    QCoro::Task<RefreshResult> refresh(Fetch fetch, Report report, InteractionRecorder* recorder);
    /// The same with the server's list, reporting to the app log.
    QCoro::Task<RefreshResult> refresh(APIClient client, InteractionRecorder* recorder,
                                       CancellationToken token = CancellationToken::none());

private:
    QString wordsKey(const std::optional<QString>& account) const;
    void loadFromDisk(const std::optional<QString>& account);

    Preferences* m_defaults = nullptr;
    QString m_prefix;
    QList<DictationWord> m_words;
    bool m_hasPersistedList = false;
    std::optional<QString> m_activeAccount;
    /// Watched by a running refresh, which may outlive the cache.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tolvane
