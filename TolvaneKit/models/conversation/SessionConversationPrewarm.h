#pragma once
// The costly work a conversation's history needs before it is shown, done
// away from the main thread: time order, the metadata the store keeps with
// its list, the undo projection, the delivery lookup index, and the rendering
// of the newest rows into the shared render caches. Takes and returns values
// only; every function may run on any thread.
//
// Rendering fills the block cache (markdown and HTML parses of the rows'
// text) and the styled-text cache of those blocks (`ChatBubbleStyle`), which
// the transcript reads on its first layout.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/conversation/ConversationMerge.h"
#include "TolvaneKit/models/conversation/SessionUndoSend.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"
#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

/// A history prepared off the main thread, installed by the store in one step.
struct SessionConversationPreparedHistory {
    QList<SessionConversationEvent> events;
    ConversationEventMetadata metadata;
    SessionUndoSendProjection undoSendProjection;
    SessionConversationLookupIndex lookupIndex;
};

namespace SessionConversationPrewarm {

/// Every caller warms the newest 300 rows.
inline constexpr int renderLimit = 300;

/// Styles blocks into the render cache: headings, list items and paragraphs
/// as bubble text, code as code text, quotes through their children.
void warmBlocks(const QList<SessionMarkdownBlock>& blocks, bool userOutline, bool allowFilePaths,
                const std::optional<QString>& fileMachine, bool inQuote = false);

SessionConversationPreparedHistory buildPreparedHistory(const QList<SessionConversationEvent>& events,
                                                        const QString& machine, int renderLimit,
                                                        const QDateTime& now);
/// `buildPreparedHistory` on a worker thread.
QCoro::Task<SessionConversationPreparedHistory> prepare(QList<SessionConversationEvent> events, QString machine,
                                                        int renderLimit, QDateTime now);

/// Of an event and its revisions only the newest copy, then the newest 300 rows.
void warmStreamBatch(const QList<SessionConversationEvent>& events, const QString& machine);
/// `warmStreamBatch` on a worker thread; nothing for an empty list.
QCoro::Task<void> warmIncomingRenderCache(QList<SessionConversationEvent> events, QString machine);
/// Renders from the newest row back until `limit` counted rows; superseded
/// receipts, terminal copies, hidden receipts, tool activity and thinking are
/// skipped, helper traffic is rendered without counting.
void warmRenderCacheSync(const QList<SessionConversationEvent>& events, const QSet<QString>& supersededReceipts,
                         const QString& machine, int limit);

/// The number of rows the last walks rendered (tests).
qsizetype renderedRowCount();
void resetRenderedRowCount();

} // namespace SessionConversationPrewarm
} // namespace tolvane

