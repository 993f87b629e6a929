#pragma once
// The ask cards of one conversation for the stack above its composer: the
// server's list (sorted by creation), the tray deciding what shows, the
// store's moment `now` at which cards are judged, and the load error after
// three failed loads in a row. Finished cards go, once, to the chat's
// records. It does not poll by itself: the stack refreshes it every 3 s,
// ticks it when the tray's next change is due and resets it for another
// conversation. A reset makes every load still in flight stale: its answer
// is dropped instead of filling the new conversation with the old one's
// cards. Main thread only; nothing on disk.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/askcards/AskCardTray.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

namespace tolvane {

class AskCardClient;
class AskCardRecords;
class Clock;

class AskCardStore final : public QObject {
    Q_OBJECT
public:
    static inline const QString loadErrorPrefix = QStringLiteral("Could not load questions for you. ");
    static constexpr qint64 failuresShown = 3;

    AskCardStore(Clock* clock, AskCardRecords* records, QObject* parent = nullptr);

    const QList<AskCard>& cards() const { return m_cards; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const QDateTime& now() const { return m_now; }
    const AskCardTray& tray() const { return m_tray; }
    qint64 failures() const { return m_failures; }
    const QString& chat() const { return m_chat; }

    /// Loads the target's cards; never fails (failures count towards the load error).
    QCoro::Task<void> refresh(AskCardClient client, SessionConversationTarget target,
                              CancellationToken token = CancellationToken::none());
    void tick();
    /// Takes a card reported after an action in place of its copy (appended when new).
    void apply(const AskCard& card);
    void remove(const QString& cardId);
    void reset();

Q_SIGNALS:
    void changed();

private:
    void fileRecords(const QList<AskCardRecord>& records);

    Clock* m_clock;
    QPointer<AskCardRecords> m_records;
    QList<AskCard> m_cards;
    std::optional<QString> m_loadError;
    QDateTime m_now;
    AskCardTray m_tray;
    qint64 m_failures = 0;
    QString m_chat;
    quint64 m_generation = 0;
};

} // namespace tolvane
