#include "TolvaneMac/transcript/ChatTranscriptRows.h"

#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

#include <algorithm>

namespace tolvane::ChatTranscriptRows {

QString rowContextKey(const ChatTranscriptMemoizer::Snapshot& snapshot)
{
    QStringList unsent(snapshot.unsentEventIDs.cbegin(), snapshot.unsentEventIDs.cend());
    unsent.sort();
    return snapshot.latestAllUserMessageID.value_or(QString()) + QLatin1Char('|') + unsent.join(QLatin1Char(','));
}

namespace {

/// The rows shown before, looked up in order: a rebuild meets them in the
/// same order, less the rows that left and with the new ones in between.
class ChatTranscriptShownRows {
public:
    explicit ChatTranscriptShownRows(const QList<ChatTranscriptRow>& rows)
        : m_rows(rows)
    {
    }

    /// The shown row with this id and kind, looked for among the next few
    /// rows only: a row that moved further makes a new box, nothing worse.
    const ChatTranscriptRow* find(const QString& id, ChatTranscriptRow::Kind kind)
    {
        const qsizetype end = std::min(m_rows.size(), m_next + lookAhead);
        for (qsizetype k = m_next; k < end; ++k) {
            if (m_rows[k].id != id) continue;
            m_next = k + 1;
            return m_rows[k].kind == kind ? &m_rows[k] : nullptr;
        }
        return nullptr;
    }

    /// The box of the shown row's values when they equal `value`, else a new one.
    SharedOptional<MacSessionConversationRow> box(const QString& id, ChatTranscriptRow::Kind kind,
                                                  MacSessionConversationRow&& value)
    {
        if (const ChatTranscriptRow* shown = find(id, kind); shown && shown->row && *shown->row == value)
            return shown->row;
        return SharedOptional<MacSessionConversationRow>(std::move(value));
    }

private:
    static constexpr qsizetype lookAhead = 8;
    const QList<ChatTranscriptRow>& m_rows;
    qsizetype m_next = 0;
};

} // namespace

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
                               const SessionConversationLookupIndex& index, const Inputs& inputs,
                               const QList<ChatTranscriptRow>& shown)
{
    ChatTranscriptShownRows before(shown);
    QList<ChatTranscriptRow> rows;
    rows.reserve(snapshot.folded.size() + 2);

    ChatTranscriptRow earlier;
    earlier.kind = ChatTranscriptRow::Kind::earlier;
    earlier.id = ChatTranscriptRow::earlierID;
    earlier.earlier.more = snapshot.hasEarlier || inputs.hasOlderOnServer;
    earlier.earlier.loading = inputs.isLoadingOlder;
    earlier.earlier.failure = inputs.olderFailure;
    earlier.earlier.atStart = !earlier.earlier.more && inputs.hasLoadedHistory && !snapshot.items.isEmpty();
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
    for (const ChatTimelineItem& item : snapshot.folded) {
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
            for (const SessionConversationEvent& step : disposition.events)
                row.runSteps.append(MacSessionConversationRowFactory::plain(step, inputs.rowContext));
            break;
        case AgentFoldPlan::Disposition::Kind::full:
            row.kind = ChatTranscriptRow::Kind::agentFull;
            row.row = before.box(row.id, row.kind, MacSessionConversationRowFactory::plain(event, inputs.rowContext));
            break;
        case AgentFoldPlan::Disposition::Kind::normal:
        case AgentFoldPlan::Disposition::Kind::skip:
            row.kind = ChatTranscriptRow::Kind::event;
            row.row = before.box(row.id, row.kind, MacSessionConversationRowFactory::make(event, index, inputs.rowContext));
            break;
        }
    }
    return rows;
}

} // namespace tolvane::ChatTranscriptRows
