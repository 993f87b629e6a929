/*
 * Keeps one conversation's cards, its tray and the moment they are judged at in step. The paths
 * that judge cards share one order: take a new m_now, let the tray update against it, emit
 * changed(), then file the records the tray returned under m_chat. A load is asynchronous, so
 * refresh() compares m_generation and m_chat after its await with the values it started from
 * before it touches any state.
 */
#include "TolvaneKit/stores/askcards/AskCardStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/askcards/AskCardClient.h"
#include "TolvaneKit/stores/askcards/AskCardRecords.h"

#include <algorithm>

namespace tolvane {

AskCardStore::AskCardStore(Clock* clock, AskCardRecords* records, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_records(records)
    , m_now(m_clock->now())
{
}

QCoro::Task<void> AskCardStore::refresh(AskCardClient client, SessionConversationTarget target, CancellationToken token)
{
    const QString chat = target.workspaceKey();
    m_chat = chat;
    // Taken before the await: if reset() runs while the load is under way, 4 has become 5 by the
    // time the answer arrives, and the answer is dropped.
    const quint64 generation = m_generation;
    QPointer<AskCardStore> self(this);
    QList<AskCard> list;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<AskCard>> loading = client.cards(std::move(target), token);
        list = co_await std::move(loading);
    } catch (...) {
        // Held back rather than handled here, so that a failure passes the same staleness check as
        // an answer.
        failure = std::current_exception();
    }
    // A reset or another conversation since the request: the answer is not this chat's.
    if (!self || self->m_generation != generation || self->m_chat != chat) co_return;
    if (failure) {
        // A cancelled load says nothing about the server, so it neither raises nor clears the
        // failure count.
        if (token.isCancelled() || APIError::from(failure).kind() == APIError::Case::cancelled) co_return;
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const AskCardError& error) {
            text = error.message();
        } catch (const std::exception& error) {
            text = APIError::from(error).errorDescription();
        }
        ++self->m_failures;
        // Failures one and two leave the error unset; the third and later ones set it to their own
        // text.
        if (self->m_failures >= failuresShown) self->m_loadError = loadErrorPrefix + text;
        if (!self->m_cards.isEmpty() || !self->m_tray.cards.isEmpty()) self->m_now = self->m_clock->now();
        Q_EMIT self->changed();
        co_return;
    }
    bool changed = false;
    if (self->m_failures != 0 || self->m_loadError) {
        self->m_failures = 0;
        self->m_loadError.reset();
        changed = true;
    }
    // The dates are compared as text. Cards without one count as empty and come first, and equal
    // ones keep the server's order.
    std::stable_sort(list.begin(), list.end(), [](const AskCard& a, const AskCard& b) {
        return a.createdAt.value_or(QString()) < b.createdAt.value_or(QString());
    });
    if (list != self->m_cards) {
        self->m_cards = list;
        changed = true;
    }
    if (self->m_cards.isEmpty() && self->m_tray.cards.isEmpty()) {
        if (changed) Q_EMIT self->changed();
        co_return;
    }
    self->m_now = self->m_clock->now();
    // The tray is updated on a copy and replaced only if it differs; the records are filed either
    // way.
    AskCardTray copy = self->m_tray;
    const QList<AskCardRecord> records = copy.update(self->m_cards, self->m_now);
    if (!(copy == self->m_tray)) self->m_tray = std::move(copy);
    Q_EMIT self->changed();
    self->fileRecords(records);
}

void AskCardStore::tick()
{
    m_now = m_clock->now();
    const QList<AskCardRecord> records = m_tray.update(m_cards, m_now);
    Q_EMIT changed();
    fileRecords(records);
}

void AskCardStore::apply(const AskCard& card)
{
    const auto held = std::find_if(m_cards.begin(), m_cards.end(), [&](const AskCard& c) { return c.cardId == card.cardId; });
    // A new card goes to the end, whatever its date; the next successful refresh() takes the
    // server's list, sorted, instead.
    if (held != m_cards.end()) *held = card;
    else m_cards.append(card);
    m_now = m_clock->now();
    const QList<AskCardRecord> records = m_tray.update(m_cards, m_now);
    Q_EMIT changed();
    fileRecords(records);
}

void AskCardStore::remove(const QString& cardId)
{
    // Only the tray drops the card here; m_cards still holds it.
    m_tray.remove(cardId);
    m_now = m_clock->now();
    Q_EMIT changed();
}

void AskCardStore::reset()
{
    // m_chat and m_now keep their old values until later calls set them.
    ++m_generation;
    m_cards.clear();
    m_loadError.reset();
    m_failures = 0;
    m_tray = AskCardTray();
    Q_EMIT changed();
}

void AskCardStore::fileRecords(const QList<AskCardRecord>& records)
{
    if (m_records) m_records->add(records, m_chat);
}

} // namespace tolvane
