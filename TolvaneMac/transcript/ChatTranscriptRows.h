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

/// `shown` is the list the rows replace (usually the model's): an event row
/// whose values come out equal to its row there shares that row's box, so
/// the model compares it at the cost of a pointer and no copy is kept twice.
QList<ChatTranscriptRow> build(const ChatTranscriptMemoizer::Snapshot& snapshot,
                               const SessionConversationLookupIndex& index, const Inputs& inputs,
                               const QList<ChatTranscriptRow>& shown = {});

/// The newest owner message's id (empty when none), "|" and the unsent event
/// ids sorted and joined with ",": runs redraw when it changes.
QString rowContextKey(const ChatTranscriptMemoizer::Snapshot& snapshot);

/// Whether the transcript shows the event at all: helper traffic only when
/// switched on; receipts that are "not_sent" (any case) or routine never.
bool isShown(const SessionConversationEvent& event, bool showHelperTraffic);

} // namespace tolvane::ChatTranscriptRows
