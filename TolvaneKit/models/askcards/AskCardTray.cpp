/*
 * Keeps a memory of card ids beside the latest card list and derives the visible stack from both.
 * `update` replaces the list and notes which cards were seen waiting, when they finished and which
 * were already recorded; `layout` and `nextChange` only read that. A card is held after finishing
 * only if an earlier `update` saw it waiting, and its finish time exists only once a later
 * `update` has seen it finished. Callers therefore update before asking for a layout when a card
 * may have changed state. The summary rows are independent of this memory.
 */
#include "TolvaneKit/models/askcards/AskCardTray.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

#include <algorithm>

namespace tolvane {

namespace {

bool askTrayOpen(const AskCard& card, const QDateTime& now)
{
    return card.effectiveState(now) == AskCardState::waiting;
}

void askTrayNewestFirst(QList<AskCard>& list)
{
    // The times are compared as text, so the order is right only for texts that sort like the
    // times they name. Cards without a time go last, and the stable sort keeps equal ones in list
    // order.
    std::stable_sort(list.begin(), list.end(), [](const AskCard& a, const AskCard& b) {
        return a.createdAt.value_or(QString()) > b.createdAt.value_or(QString());
    });
}

} // namespace

QString AskCardTray::recordLine(const AskCard& card, AskCardState outcome, const QDateTime& now)
{
    QString text;
    switch (outcome) {
    case AskCardState::answered: text = QStringLiteral("Answered ") + AskCardTime::clock(card.answeredAt, now); break;
    case AskCardState::declined: text = QStringLiteral("Declined"); break;
    case AskCardState::dismissed: text = QStringLiteral("Closed"); break;
    case AskCardState::expired:
    // `update` does not pass the waiting state here; for other callers it reads the same as
    // expired.
    case AskCardState::waiting: text = QStringLiteral("Expired"); break;
    }
    return QStringLiteral("Card: ") + GraphemeText::prefix(card.title, 80) + QStringLiteral(" - ") + text;
}

QList<AskCardRecord> AskCardTray::update(const QList<AskCard>& list, const QDateTime& now)
{
    // Only the list is replaced. The id sets outlive it, so a card that leaves the list and
    // returns is not recorded twice.
    cards = list;
    QList<AskCardRecord> records;
    for (const AskCard& card : list) {
        const AskCardState state = card.effectiveState(now);
        if (state == AskCardState::waiting) {
            waitingSeen.insert(card.cardId);
            continue;
        }
        // Independent of pinning: a card first met already finished still leaves its record.
        if (!recorded.contains(card.cardId)) {
            recorded.insert(card.cardId);
            records.append(AskCardRecord{card.cardId, AskCardTime::parse(card.createdAt), recordLine(card, state, now)});
        }
        // Decided once per card. Later updates must not move the finish time, or each one would
        // restart the 3 seconds; a card first met finished goes to `neverPin`, so old cards do not
        // flash up when a chat opens.
        if (!finishedAt.contains(card.cardId) && !neverPin.contains(card.cardId)) {
            if (waitingSeen.contains(card.cardId)) finishedAt.insert(card.cardId, now);
            else neverPin.insert(card.cardId);
        }
    }
    return records;
}

bool AskCardTray::isPinned(const AskCard& card, const QDateTime& now) const
{
    // Removal comes first, so it hides even a card that is still waiting.
    if (removed.contains(card.cardId)) return false;
    if (askTrayOpen(card, now)) return true;
    const auto finished = finishedAt.constFind(card.cardId);
    // The bound is strict: a card finished at t shows at t + 2999 ms and is gone at t + 3000 ms,
    // the very moment `nextChange` reports.
    return finished != finishedAt.constEnd() && finished.value().msecsTo(now) < finishedMs;
}

AskCardTray::Layout AskCardTray::layout(const QDateTime& now, bool keyboardUp, bool editingInCard, bool barExpanded,
                                        bool listExpanded) const
{
    QList<AskCard> waiting;
    QList<AskCard> done;
    for (const AskCard& card : cards) {
        if (!isPinned(card, now)) continue;
        (askTrayOpen(card, now) ? waiting : done).append(card);
    }
    askTrayNewestFirst(waiting);
    askTrayNewestFirst(done);
    Layout result;
    // With the keyboard up, the newest waiting card shrinks to its title and finished cards are
    // not shown; they appear only when none is waiting. Editing inside a card or expanding the bar
    // gives the full layout.
    if (keyboardUp && !editingInCard && !barExpanded) {
        if (!waiting.isEmpty()) result.compactTitle = waiting.first().title;
        else result.shown = done;
        return result;
    }
    if (waiting.size() < 2 || listExpanded) {
        result.shown = waiting + done;
        result.showsFewerBar = waiting.size() >= 2;
        return result;
    }
    // With three waiting cards and the list not expanded, the newest is shown before the finished
    // ones and `moreCount` is 2.
    result.shown = QList<AskCard>{waiting.first()} + done;
    result.moreCount = waiting.size() - 1;
    return result;
}

std::optional<QDateTime> AskCardTray::nextChange(const QDateTime& now) const
{
    std::optional<QDateTime> earliest;
    const auto consider = [&](const QDateTime& candidate) {
        // Moments at or before `now` are dropped, so a timer set from the result cannot fire again
        // for the same instant.
        if (candidate > now && (!earliest || candidate < *earliest)) earliest = candidate;
    };
    for (const AskCard& card : cards) {
        if (removed.contains(card.cardId)) continue;
        if (askTrayOpen(card, now)) {
            if (const std::optional<QDateTime> expiry = AskCardTime::parse(card.expiresAt)) consider(*expiry);
        } else if (const auto finished = finishedAt.constFind(card.cardId); finished != finishedAt.constEnd()) {
            consider(finished.value().addMSecs(finishedMs));
        }
    }
    return earliest;
}

QList<AskCardSummaryRow> AskCardSummaryRow::rows(const AskCard& card, const AskAnswers& localAnswers,
                                                 const QStringList& localSent)
{
    // The card's own answers replace the local ones as a whole; the two are not merged.
    const AskAnswers answers = card.answers ? *card.answers : localAnswers;
    const QStringList sent = card.sentSecure ? *card.sentSecure : localSent;
    QList<AskCardSummaryRow> result;
    for (const AskCardField& field : card.fields) {
        if (AskFieldTypes::isSecure(field.type)) {
            // A secure field shows only the fixed text, and only when its id is among those sent;
            // its value is never looked up.
            if (sent.contains(field.id)) result.append({field.id, field.label, secureText, true});
            continue;
        }
        const auto found = answers.constFind(field.id);
        if (found == answers.constEnd()) continue;
        const AskAnswerValue& value = found.value();
        switch (field.type) {
        case AskFieldType::confirm:
            if (value.isFlag() && value.flagValue()) result.append({field.id, field.label, QStringLiteral("Confirmed"), false});
            break;
        case AskFieldType::choice: {
            QString text = value.display();
            // The stored option value is turned into its label; a value that matches no option is
            // shown as it is.
            if (value.isText()) {
                text = value.textValue();
                for (const AskCardOption& option : field.options)
                    if (option.value == value.textValue()) {
                        text = option.label;
                        break;
                    }
            }
            result.append({field.id, field.label, text, false});
            break;
        }
        default: result.append({field.id, field.label, value.display(), false}); break;
        }
    }
    return result;
}

} // namespace tolvane
