#pragma once
// One index over a conversation's ordered event list that answers every
// per-row question by lookup (delivery mark, retry text, not-delivered line,
// cleared-input note, held message, question and answer anchors), brought up
// to date by ingesting only the events appended since the last update. A
// plain value: copy it to hand it to another thread.
//
// Every state of an index has a change serial, unique in the process; an
// update that ingests events notes the keys (event ids, client event ids)
// whose lookups it touched, so a reader that kept the serial of an earlier
// state learns which answers may differ since (`keysChangedSince`). The
// serial and that journal are not part of the index's value.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane {

class SessionConversationLookupIndex {
public:
    SessionConversationLookupIndex();
    explicit SessionConversationLookupIndex(const QList<SessionConversationEvent>& events);

    /// Ingests only the appended events when both generations are present and
    /// equal and the list did not shrink; rebuilds otherwise.
    void updateIncrementally(const QList<SessionConversationEvent>& events, std::optional<qint64> prefixGeneration,
                             std::optional<qint64> cachedPrefixGeneration);

    const QSet<QString>& supersededReceipts() const { return m_supersededReceipts; }
    const std::optional<QString>& latestOwnerOrNilUserMessageID() const { return m_latestOwnerOrNilUserMessageID; }
    int fullRebuildCount() const { return m_fullRebuildCount; }
    qsizetype eventCount() const { return m_eventCount; }

    QString rootID(const QString& id) const;
    bool isOwnerQuestion(const SessionConversationEvent& event) const;
    std::optional<QString> anchorQuestionText(const QString& id) const;
    std::optional<QString> heldClientEventID(const QString& userMessageID) const;
    std::optional<QString> answeredBy(const SessionConversationEvent& event, bool sessionIsIdle) const;
    std::optional<SessionDeliveryMark> deliveryMark(const SessionConversationEvent& event) const;
    std::optional<QString> retryText(const SessionConversationEvent& event) const;
    std::optional<QString> notDeliveredContext(const SessionConversationEvent& event, const QDateTime& now,
                                               const QLocale& locale = QLocale(),
                                               const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    std::optional<SessionSendAgain::ClearedNote> clearedNote(const SessionConversationEvent& event) const;

    /// Whether an appended copy of the last event can be patched in place
    /// (a streaming agent reply).
    static bool canPatchTailEventInPlace(const SessionConversationEvent& old, const SessionConversationEvent& updated);
    /// The send a receipt reports on: its receipt's client event id, else its own.
    static std::optional<QString> sendKey(const SessionConversationEvent& e);

    /// This state's change serial.
    qint64 changeSerial() const { return m_changes.serial; }
    /// The keys whose lookups may answer differently now than in the state
    /// with `serial`: every key an update since wrote (an event id, a client
    /// event id, the id of a question whose answer moved). None when that
    /// is not known (another index, a rebuild since, or more than
    /// `journalLength` updates ago): then any answer may differ.
    std::optional<QSet<QString>> keysChangedSince(qint64 serial) const;
    static constexpr qsizetype journalLength = 8;

    bool operator==(const SessionConversationLookupIndex&) const = default;

private:
    struct IndexedEvent {
        qsizetype index = 0;
        SessionConversationEvent event;
        bool operator==(const IndexedEvent&) const = default;
    };
    struct SendReceipt {
        QString id;
        QString send;
        bool operator==(const SendReceipt&) const = default;
    };
    struct TentativeIdleRestore {
        QString questionID;
        std::optional<QString> priorValue;
        bool operator==(const TentativeIdleRestore&) const = default;
    };

    void ingestSlice(const QList<SessionConversationEvent>& events, qsizetype begin, qsizetype end);
    void applyTentativeIdle();
    void undoTentativeIdle();
    void recordAnswer();
    const SessionConversationEvent* messageFor(const SessionConversationEvent& receiptEvent) const;
    static const IndexedEvent* newer(const IndexedEvent* a, const IndexedEvent* b);
    /// The newer of the entries for a user message: by its event id, else by its client event id.
    static const IndexedEvent* latestFor(const SessionConversationEvent& userMessage,
                                         const QHash<QString, IndexedEvent>& byUserID,
                                         const QHash<QString, IndexedEvent>& byClientID);

    QSet<QString> m_supersededReceipts;
    std::optional<QString> m_latestOwnerOrNilUserMessageID;
    int m_fullRebuildCount = 1;
    qsizetype m_eventCount = 0;
    std::optional<SessionConversationEvent> m_lastIndexedEvent;
    QHash<QString, QString> m_rootIDByID;
    QHash<QString, SessionConversationEvent> m_userMessageByID;
    QHash<QString, SessionConversationEvent> m_userMessageByClientID;
    QHash<QString, IndexedEvent> m_latestReceiptByUserID;
    QHash<QString, IndexedEvent> m_latestReceiptWithoutUserIDByClientID;
    QHash<QString, IndexedEvent> m_latestClearedByUserID;
    QHash<QString, IndexedEvent> m_latestClearedByClientID;
    QHash<QString, QString> m_latestHeldClientIDByUserID;
    QHash<QString, QString> m_ownerQuestionTextByID;
    QHash<QString, QString> m_latestSendForReceipt;
    QList<SendReceipt> m_allSendReceipts;
    std::optional<QString> m_activeQuestionID;
    QSet<QString> m_seenOutputRoots;
    std::optional<QString> m_lastOutputRootID;
    QHash<QString, QString> m_answeredActiveByQuestionID;
    QHash<QString, QString> m_answeredIdleByQuestionID;
    std::optional<TentativeIdleRestore> m_tentativeIdleRestore;

    /// The change serial and the keys the latest updates wrote; equal in
    /// every index, so that it never takes part in comparing values.
    struct ChangeJournal {
        struct Step {
            qint64 from = 0;
            qint64 to = 0;
            QSet<QString> keys;
        };
        qint64 serial = nextSerial();
        /// Newest first, at most `journalLength`.
        QList<Step> steps;
        /// The keys written by the update under way (noted while `recording`).
        QSet<QString> pending;
        bool recording = false;
        static qint64 nextSerial();
        bool operator==(const ChangeJournal&) const { return true; }
    };
    void touch(const QString& key)
    {
        if (m_changes.recording) m_changes.pending.insert(key);
    }
    void beginChange();
    void endChange();
    ChangeJournal m_changes;
};

} // namespace tolvane
