/*
 * Turns a transcript snapshot into the flat list of rows the model shows: the leading rows first,
 * then the folded timeline items with the records of finished ask cards in between. The free
 * `build` and `Builder::build` both run `buildRows` and differ only in the previous rows they hand
 * it, none or those of the last build. `Builder` notes the index serial and the row context after
 * each build, so that the next one can ask what changed since and reuse the values that didn't.
 * Reuse saves work and must never alter what a row holds.
 */
#include "TolvaneMac/transcript/ChatTranscriptRows.h"

#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

#include <algorithm>

namespace tolvane::ChatTranscriptRows {

// The ids are sorted so that the same unsent messages give the same key whatever order the
// container yields them in. With newest message m7 and unsent b and a the key is "m7|a,b"; with
// neither it is "|".
QString rowContextKey(const ChatTranscriptMemoizer::Snapshot& snapshot)
{
    QStringList unsent(snapshot.unsentEventIDs.cbegin(), snapshot.unsentEventIDs.cend());
    unsent.sort();
    return snapshot.latestAllUserMessageID.value_or(QString()) + QLatin1Char('|') + unsent.join(QLatin1Char(','));
}

namespace {

/// The previous build's rows, met again in the same order (less the rows
/// that left, with new ones in between), and what they were made from.
class ChatTranscriptPreviousRows {
public:
    // Keeps references to the rows and the index, so both must outlive this object. An empty
    // optional means that the changes aren't known, which differs from an empty set: it turns off
    // the shortcut in `values`, and each row is made again.
    ChatTranscriptPreviousRows(const QList<ChatTranscriptRow>& rows, const SessionConversationLookupIndex& index,
                               std::optional<QSet<QString>> changedKeys, std::optional<QSet<QString>> changedIDs)
        : m_rows(rows)
        , m_index(index)
        , m_changedKeys(std::move(changedKeys))
        , m_changedIDs(std::move(changedIDs))
    {
    }

    /// The values of an event row: the previous row's box when nothing its
    /// values come from can have changed (the same event, no key its lookups
    /// read written since, the context the same for it); otherwise made again,
    /// in the previous box still when they come out equal.
    template <class Make>
    SharedOptional<MacSessionConversationRow> values(const SessionConversationEvent& event, ChatTranscriptRow::Kind kind,
                                                     Make&& make)
    {
        const ChatTranscriptRow* previous = find(event.eventID, kind);
        // All of these must hold to skip `make`. The lookup test applies to event rows only,
        // because full agent messages are made by `plain`, which isn't given the index.
        if (previous && previous->row && m_changedKeys && m_changedIDs && !m_changedIDs->contains(event.eventID) &&
            previous->row->event == event &&
            (kind != ChatTranscriptRow::Kind::event ||
             !MacSessionConversationRowFactory::lookupsMayDiffer(*previous->row, event, *m_changedKeys, m_index)))
            return previous->row;
        // The new value is compared with the old one and thrown away when equal, so that the row
        // keeps its old box and the model's later comparison ends at the pointer.
        MacSessionConversationRow value = make();
        if (previous && previous->row && *previous->row == value) return previous->row;
        return SharedOptional<MacSessionConversationRow>(std::move(value));
    }

private:
    /// The previous row with this id and kind, looked for among the next few
    /// rows only: a row that moved further is made again, nothing worse.
    const ChatTranscriptRow* find(const QString& id, ChatTranscriptRow::Kind kind)
    {
        // With `m_next` at 5 this looks at rows 5 to 12; a match at 7 moves `m_next` to 8, and
        // rows 5 and 6 are not looked at again. A miss leaves `m_next` alone, so newly inserted
        // events don't lose the place. Rows of every kind count towards the eight.
        const qsizetype end = std::min(m_rows.size(), m_next + lookAhead);
        for (qsizetype k = m_next; k < end; ++k) {
            if (m_rows[k].id != id) continue;
            m_next = k + 1;
            // An event that was drawn another way before, say shown whole and now as a normal row,
            // still moves the position on, but its values aren't reused.
            return m_rows[k].kind == kind ? &m_rows[k] : nullptr;
        }
        return nullptr;
    }

    static constexpr qsizetype lookAhead = 8;
    const QList<ChatTranscriptRow>& m_rows;
    const SessionConversationLookupIndex& m_index;
    std::optional<QSet<QString>> m_changedKeys;
    std::optional<QSet<QString>> m_changedIDs;
    qsizetype m_next = 0;
};

// Declared ahead because both `build` functions below call it before its body appears.
QList<ChatTranscriptRow> buildRows(const ChatTranscriptMemoizer::Snapshot& snapshot,
                                   const SessionConversationLookupIndex& index, const Inputs& inputs,
                                   ChatTranscriptPreviousRows& before);

} // namespace

// The receipt rules need both the type and a receipt value: an `input.receipt` event without one
// is shown.
bool isShown(const SessionConversationEvent& event, bool showHelperTraffic)
{
    if (!showHelperTraffic && SessionHelperTraffic::isHelperTraffic(event)) return false;
    if (event.type == QLatin1String("input.receipt") && event.receipt) {
        if (event.receipt->status.toLower() == QLatin1String("not_sent")) return false;
        if (SessionReceiptPresentation::isRoutineConfirmation(*event.receipt)) return false;
    }
    return true;
}

QList<ChatTranscriptRow> build(const ChatTranscriptMemoizer::Snapshot& snapshot,
                               const SessionConversationLookupIndex& index, const Inputs& inputs)
{
    // Static because `ChatTranscriptPreviousRows` keeps a reference to the list.
    static const QList<ChatTranscriptRow> nothing;
    ChatTranscriptPreviousRows none(nothing, index, std::nullopt, std::nullopt);
    return buildRows(snapshot, index, inputs, none);
}

QList<ChatTranscriptRow> Builder::build(const ChatTranscriptMemoizer::Snapshot& snapshot,
                                        const SessionConversationLookupIndex& index, const Inputs& inputs)
{
    std::optional<QSet<QString>> changedKeys;
    std::optional<QSet<QString>> changedIDs;
    // On the first build and after `reset` both sets stay unset, so every row is made.
    if (m_made) {
        changedKeys = index.keysChangedSince(m_made->indexSerial);
        changedIDs = MacSessionConversationRowFactory::rowsChangedBetween(m_made->rowContext, inputs.rowContext);
    }
    // `before` refers to `m_rows` itself. `buildRows` therefore fills a separate list, and
    // `m_rows` is replaced only once it has returned.
    ChatTranscriptPreviousRows before(m_rows, index, std::move(changedKeys), std::move(changedIDs));
    m_rows = buildRows(snapshot, index, inputs, before);
    // Noted only now, so that the next build asks for the changes since the state these rows were
    // made from.
    m_made = Made{index.changeSerial(), inputs.rowContext};
    return m_rows;
}

void Builder::reset()
{
    m_rows.clear();
    m_made.reset();
}

namespace {

QList<ChatTranscriptRow> buildRows(const ChatTranscriptMemoizer::Snapshot& snapshot,
                                   const SessionConversationLookupIndex& index, const Inputs& inputs,
                                   ChatTranscriptPreviousRows& before)
{
    QList<ChatTranscriptRow> rows;
    rows.reserve(snapshot.folded.size() + 2);

    ChatTranscriptRow earlier;
    earlier.kind = ChatTranscriptRow::Kind::earlier;
    earlier.id = ChatTranscriptRow::earlierID;
    earlier.earlier.more = snapshot.hasEarlier || inputs.hasOlderOnServer;
    earlier.earlier.loading = inputs.isLoadingOlder;
    earlier.earlier.failure = inputs.olderFailure;
    // The start is claimed only once history has loaded and there is something to stand at the
    // start of; an empty conversation gets the empty row instead.
    earlier.earlier.atStart = !earlier.earlier.more && inputs.hasLoadedHistory && !snapshot.items.isEmpty();
    // `loading` or a failure alone doesn't make the row: they only change how it looks when there
    // is more to load or the start is reached.
    if (earlier.earlier.more || earlier.earlier.atStart) rows.append(earlier);

    if (inputs.historyNotice) {
        ChatTranscriptRow notice;
        notice.kind = ChatTranscriptRow::Kind::historyNotice;
        notice.id = ChatTranscriptRow::historyNoticeID;
        notice.text = *inputs.historyNotice;
        rows.append(notice);
    }
    if (inputs.anchorError) {
        ChatTranscriptRow failure;
        failure.kind = ChatTranscriptRow::Kind::anchorError;
        failure.id = ChatTranscriptRow::anchorErrorID;
        failure.text = *inputs.anchorError;
        rows.append(failure);
    }
    // Until history has loaded, no items means not known yet, so no empty state is shown.
    if (snapshot.items.isEmpty() && inputs.hasLoadedHistory) {
        ChatTranscriptRow empty;
        empty.kind = ChatTranscriptRow::Kind::empty;
        empty.id = ChatTranscriptRow::emptyID;
        empty.text = QStringLiteral("No conversation events yet");
        rows.append(empty);
    }

    // Handed to every run so that it redraws when the newest owner message or
    // the unsent messages change.
    const QString contextKey = rowContextKey(snapshot);
    // The records of finished ask cards, each just before the first later item.
    const auto askRecords = [&rows](const QList<AskCardRecord>& records) {
        for (const AskCardRecord& record : records) {
            ChatTranscriptRow& line = rows.emplaceBack();
            line.kind = ChatTranscriptRow::Kind::askRecord;
            line.id = ChatTranscriptRow::askRecordPrefix + record.cardId;
            line.text = record.line;
        }
    };
    for (const ChatTimelineItem& item : snapshot.folded) {
        // Comes before the fold checks, so a record is still put out when the item it precedes is
        // folded into a run and makes no row. It also has to come before `row` is taken below,
        // since appending to the list may move its elements.
        if (const auto before = snapshot.askSlots.before.constFind(item.id()); before != snapshot.askSlots.before.constEnd())
            askRecords(before.value());
        // Rows are made in place.
        if (const ChatActivityGroup* group = item.groupValue()) {
            // A group folded into an agent run is drawn inside the run.
            if (snapshot.agentPlan.activityGroupIsFolded(group->id())) continue;
            ChatTranscriptRow& row = rows.emplaceBack();
            row.kind = ChatTranscriptRow::Kind::group;
            row.id = group->id();
            row.group = *group;
            continue;
        }
        // An item that isn't a group must carry an event; this is not checked.
        const SessionConversationEvent& event = *item.eventValue();
        const AgentFoldPlan::Disposition disposition = snapshot.agentPlan.disposition(event);
        // Events inside a run are drawn by the run; hidden helper messages not at all.
        if (disposition.kind == AgentFoldPlan::Disposition::Kind::skip) continue;
        ChatTranscriptRow& row = rows.emplaceBack();
        row.id = event.eventID;
        switch (disposition.kind) {
        case AgentFoldPlan::Disposition::Kind::run:
            row.kind = ChatTranscriptRow::Kind::agentRun;
            row.agentRun = AgentMessageRun{disposition.events, contextKey, true};
            row.text = AgentMessageRunView::groupTitle(disposition.events);
            row.runSteps.reserve(disposition.events.size());
            // The steps are made anew in each build and don't go through `before`, so only event
            // and full rows share boxes with the last build.
            for (const SessionConversationEvent& step : disposition.events)
                row.runSteps.append(MacSessionConversationRowFactory::plain(step, inputs.rowContext));
            break;
        case AgentFoldPlan::Disposition::Kind::full:
            row.kind = ChatTranscriptRow::Kind::agentFull;
            // The kind is set first because `values` uses it both to match the previous row and to
            // decide whether lookups matter.
            row.row = before.values(event, row.kind,
                                    [&] { return MacSessionConversationRowFactory::plain(event, inputs.rowContext); });
            break;
        // `skip` has already left the loop above and is listed only to complete the switch.
        case AgentFoldPlan::Disposition::Kind::normal:
        case AgentFoldPlan::Disposition::Kind::skip:
            row.kind = ChatTranscriptRow::Kind::event;
            row.row = before.values(event, row.kind,
                                    [&] { return MacSessionConversationRowFactory::make(event, index, inputs.rowContext); });
            break;
        }
    }
    // Records with no later item come last, also when there are no items at all.
    askRecords(snapshot.askSlots.tail);
    return rows;
}

} // namespace

} // namespace tolvane::ChatTranscriptRows
