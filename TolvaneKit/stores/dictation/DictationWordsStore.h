#pragma once
// The model of the dictation words pane: loads and saves the owner's list on
// the home server and hands every list the server confirms to the shared
// words cache, so dictation starts from what the server holds. Main thread.

#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class DictationWordsCache;

class DictationWordsStore : public QObject {
    Q_OBJECT
public:
    /// `cache` may be null (nothing is shared then); it outlives the store.
    DictationWordsStore(APIClient client, DictationWordsCache* cache, QObject* parent = nullptr);

    const QList<DictationWord>& words() const { return m_words; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    /// Never throws: a failure keeps `words` and sets `errorMessage`.
    QCoro::Task<void> load();
    /// True when the server stored the list; `words` is then its answer.
    QCoro::Task<bool> save(QList<DictationWord> words);

    /// The readable text of a failed load or save.
    static QString describe(std::exception_ptr error);

signals:
    void changed();

private:
    void adopt(QList<DictationWord> words);
    void fail(QString message);

    DictationWordsAPI m_api;
    DictationWordsCache* m_cache;
    QList<DictationWord> m_words;
    std::optional<QString> m_errorMessage;
};

} // namespace tolvane
