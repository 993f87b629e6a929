#pragma once
// The composer text around the insertion point while dictating: the
// recognizer's results merged so that no spoken word is lost or written
// twice, even while the owner moves the caret or edits. Offsets count UTF-16
// units. Pure value; the dictation engine owns one per press of the button.

#include "TolvaneKit/models/dictation/DictationWord.h"

#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

class DictationTranscript {
public:
    /// Seconds of the task's audio; valid only when start < end.
    struct Span {
        double start = 0;
        double end = 0;
        bool valid() const { return start < end; }
        bool operator==(const Span&) const = default;
    };
    struct Selection {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Selection&) const = default;
    };
    /// A piece of the running task the recognizer dropped from its hypothesis.
    struct TaskSegment {
        QString formatted;
        QStringList rawWords;
        QStringList bareWords;
        std::optional<Span> span;
        bool operator==(const TaskSegment&) const = default;
    };

    DictationTranscript() = default;
    DictationTranscript(const QString& startingFrom, std::optional<qsizetype> caret,
                        std::optional<Selection> selection, QList<DictationWord> words);

    /// One recognizer result: the task's whole best transcription so far.
    void receive(const QString& text, bool isFinal, std::optional<Span> span);
    /// The editor reports a selection in the current composer text.
    void syncSelection(Selection selection, const QString& text);
    /// The composer text changed by other means.
    void syncExternal(const QString& text, std::optional<qsizetype> caret);
    void updateWords(QList<DictationWord> words);
    /// Ends the running task with the live partial as its text.
    void commitPartial();
    /// `text`, recorded as the last emitted composer text.
    QString emitText();

    QString text() const;
    qsizetype caret() const;

    const QString& prefix() const { return m_prefix; }
    const QString& suffix() const { return m_suffix; }
    const QString& committed() const { return m_committed; }
    const QString& partial() const { return m_partial; }
    const QString& consumed() const { return m_consumed; }
    const QStringList& consumedRawWords() const { return m_consumedRawWords; }
    const QList<TaskSegment>& intraTaskSegments() const { return m_segments; }
    const QList<DictationWord>& words() const { return m_words; }
    const QString& lastEmitted() const { return m_lastEmitted; }

    bool operator==(const DictationTranscript&) const = default;

    // Text rules.
    static bool isPunctuation(const QString& text, qsizetype at);
    static QString join(const QString& first, const QString& second);
    static QString collapse(const QString& text);
    static std::pair<QString, QString> split(const QString& text, std::optional<qsizetype> offset);
    static QStringList rawWords(const QString& text);
    static QString bare(const QString& word);
    static QStringList bareWords(const QStringList& raw, bool dropEmpty = true);
    /// The text lower-cased and split on spaces.
    static QStringList words(const QString& text);

    // Merge rules.
    static bool matchesLeadingClause(const QStringList& clause, const QStringList& list, bool allowNearMatch);
    static bool containsSubclause(const QStringList& clause, const QStringList& list, bool allowNearMatch);
    static bool extends(const QString& oldText, const QString& newText);
    static bool startsNewSegment(const QString& oldText, const QString& newText, std::optional<Span> oldSpan,
                                 std::optional<Span> newSpan);

private:
    QString joinedIntraTask() const;
    void recommit();
    void extendConsumedSpanWithActiveSpeech();
    void commitLivePartialWithinTask();
    void finalizeCurrentTask(const QString& incomingFormatted);
    void absorb();
    qsizetype reconcileIntraTaskSegments(const QStringList& incoming, bool isFinal, std::optional<Span> span);

    QString m_prefix;
    QString m_suffix;
    QString m_committed;
    QString m_partial;
    QString m_finalizedCommitted;
    QList<TaskSegment> m_segments;
    QString m_partialRaw;
    QStringList m_partialRawWords;
    QString m_consumed;
    QStringList m_consumedRawWords;
    std::optional<Span> m_consumedSpan;
    std::optional<Span> m_partialSpan;
    QList<DictationWord> m_words;
    QString m_lastEmitted;
};

} // namespace tolvane
