#pragma once
// The rows of a conversation transcript from the memoized snapshot: the
// earlier section, the history notice, a jump failure, the empty state, then
// one row per timeline item: event rows, activity groups, runs of agent
// messages (drawn at their first event; the events and groups they fold make
// no row of their own) and agent messages shown whole. Pure; main thread.

#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"
#include "TolvaneMac/transcript/ChatTranscriptRow.h"
#include "TolvaneMac/transcript/MacSessionConversationRowFactory.h"

namespace tolvane::ChatTranscriptRows {

struct Inputs {
    bool hasLoadedHistory = false;
    bool hasOlderOnServer = false;
    bool isLoadingOlder = false;
    std::optional<QString> olderFailure;
    std::optional<QString> historyNotice;
    std::optional<QString> anchorError;
    MacSessionConversationRowFactory::Context rowContext;
};

QList<ChatTranscriptRow> build(const ChatTranscriptMemoizer::Snapshot& snapshot,
                               const SessionConversationLookupIndex& index, const Inputs& inputs);

/// Builds the rows of one transcript again and again, each time from the
/// last: an event row keeps its previous values (their shared box) without
/// a lookup when its event is the same, no key its lookups read changed in
/// the index since (`SessionConversationLookupIndex::keysChangedSince`) and
/// the row context is the same for it; other rows are made again and still
/// keep the previous box when their values come out equal. So an appended
/// event makes its own row and the few its arrival changed, and the model
/// compares the others at the cost of a pointer. The rows equal `build`'s.
class Builder {
public:
    QList<ChatTranscriptRow> build(const ChatTranscriptMemoizer::Snapshot& snapshot,
                                   const SessionConversationLookupIndex& index, const Inputs& inputs);
    /// Forgets the last rows: the next build makes every row.
    void reset();

private:
    struct Made {
        qint64 indexSerial = 0;
        MacSessionConversationRowFactory::Context rowContext;
    };
    QList<ChatTranscriptRow> m_rows;
    std::optional<Made> m_made;
};

/// The newest owner message's id (empty when none), "|" and the unsent event
/// ids sorted and joined with ",": runs redraw when it changes.
QString rowContextKey(const ChatTranscriptMemoizer::Snapshot& snapshot);

/// Whether the transcript shows the event at all: helper traffic only when
/// switched on; receipts that are "not_sent" (any case) or routine never.
bool isShown(const SessionConversationEvent& event, bool showHelperTraffic);

} // namespace tolvane::ChatTranscriptRows
