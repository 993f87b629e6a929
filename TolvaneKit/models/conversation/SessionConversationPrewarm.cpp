/*
 * Sorts a history, derives what a view reads from it, and renders rows ahead of time, walking back
 * from the newest. buildPreparedHistory takes metadata, projection and index from one sorted list
 * before the walk starts; warmStreamBatch first drops older copies of revised events. Both use
 * warmRenderCacheSync to pick the rows, and prewarmRenderRow parses a row's text and hands the
 * blocks to warmBlocks. Render results are discarded, since the calls are made for the caches they
 * fill. The coroutines run the same work through QtConcurrent; the state shared here is an atomic
 * row counter.
 */
#include "TolvaneKit/models/conversation/SessionConversationPrewarm.h"

#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/models/chat/ChatMessageLinks.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionReceiptPresentation.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <atomic>

namespace tolvane::SessionConversationPrewarm {

namespace {

// Walks may run on several threads at once, so the count is atomic; relaxed order is enough
// because it publishes no other data.
std::atomic<qsizetype> prewarmRendered{0};

bool prewarmIsHiddenReceipt(const SessionConversationEvent& event)
{
    if (event.type != QLatin1String("input.receipt") || !event.receipt) return false;
    if (event.receipt->status.toLower() == QLatin1String("not_sent")) return true;
    return SessionReceiptPresentation::isRoutineConfirmation(*event.receipt);
}

// A row raises the counter only after it passes the checks on type, role and provenance. User text
// is warmed with the outline and without file paths, assistant text the other way round, with the
// machine when one is named.
void prewarmRenderRow(const SessionConversationEvent& event, const QString& machine)
{
    if (event.type == QLatin1String("tool.activity") || event.type == QLatin1String("assistant.thinking")) return;
    const SessionConversationEventPresentation presentation = SessionConversationDisplay::presentation(event);
    const bool user = presentation.role == SessionConversationEventRole::user;
    const bool assistant = presentation.role == SessionConversationEventRole::assistant;
    if (!user && !assistant) return;
    if (presentation.provenance != SessionConversationEventProvenance::nativeProvider
        && presentation.provenance != SessionConversationEventProvenance::sessionProtocol)
        return;
    const QList<SessionMarkdownBlock> blocks = SessionConversationDisplay::markdownBlocks(presentation.content, assistant);
    if (user) warmBlocks(blocks, true, false, std::nullopt);
    else warmBlocks(blocks, false, true, machine.isEmpty() ? std::nullopt : std::optional<QString>(machine));
    const QString raw = event.content.value_or(QString());
    (void)ChatMessageLinks::collect(raw);
    // The presented text can differ from the raw content, and then links are collected for both
    // forms.
    if (presentation.content != raw) (void)ChatMessageLinks::collect(presentation.content);
    prewarmRendered.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void warmBlocks(const QList<SessionMarkdownBlock>& blocks, bool userOutline, bool allowFilePaths,
                const std::optional<QString>& fileMachine, bool inQuote)
{
    using Kind = SessionMarkdownBlock::Kind;
    for (const SessionMarkdownBlock& block : blocks) {
        switch (block.kind) {
        case Kind::heading:
        case Kind::numbered:
        case Kind::bullet:
        case Kind::paragraph:
            (void)ChatBubbleStyle::richText(block.content, userOutline, allowFilePaths, fileMachine);
            break;
        case Kind::quote:
            // A quote without child blocks is styled from its own content; otherwise the children
            // are styled with the same outline and path settings.
            if (block.children.isEmpty())
                (void)ChatBubbleStyle::richText(block.content, userOutline, allowFilePaths, fileMachine);
            else warmBlocks(block.children, userOutline, allowFilePaths, fileMachine, true);
            break;
        case Kind::code:
            (void)ChatBubbleStyle::codeText(block.content, allowFilePaths, fileMachine);
            break;
        case Kind::table:
        case Kind::rule:
            break;
        }
    }
    (void)inQuote;
}

SessionConversationPreparedHistory buildPreparedHistory(const QList<SessionConversationEvent>& events,
                                                        const QString& machine, int limit, const QDateTime& now)
{
    SessionConversationPreparedHistory out;
    // Sorting comes first because the metadata holds positions in this very list, and reordering
    // it later would make them point at other events.
    out.events = SessionConversationChronology::ordered(events);
    out.metadata = ConversationEventMetadata::build(out.events);
    // The full projection is needed when there is a notice to hide or the dated events run back in
    // time; otherwise the list passes through as it is.
    if (out.metadata.hasUndoNotice || !out.metadata.eventsAreOrdered)
        out.undoSendProjection = SessionUndoSend::project(out.events, now, out.metadata.eventsAreOrdered);
    else
        out.undoSendProjection = SessionUndoSendProjection::plain(out.events);
    out.lookupIndex = SessionConversationLookupIndex(out.events);
    // The walk takes the projected events, so undo notices hidden by the projection are not
    // rendered.
    if (limit > 0)
        warmRenderCacheSync(out.undoSendProjection.events, out.lookupIndex.supersededReceipts(), machine, limit);
    return out;
}

QCoro::Task<SessionConversationPreparedHistory> prepare(QList<SessionConversationEvent> events, QString machine,
                                                        int limit, QDateTime now)
{
    // The list is moved into the task, which then owns it for as long as the coroutine is
    // suspended.
    auto future = QtConcurrent::run([events = std::move(events), machine, limit, now] {
        return buildPreparedHistory(events, machine, limit, now);
    });
    co_return co_await future;
}

void warmStreamBatch(const QList<SessionConversationEvent>& events, const QString& machine)
{
    if (events.isEmpty()) return;
    QSet<QString> seen;
    QList<SessionConversationEvent> kept;
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        const SessionConversationEvent& event = events.at(i);
        // A revision shares the key of the event it revises. For A, B, then a revision of A, the
        // backward walk keeps the revision and B and skips A. Events with an empty key are all
        // kept, since they can't be told apart.
        const QString key = event.revisionOf ? *event.revisionOf : event.eventID;
        if (!key.isEmpty()) {
            if (seen.contains(key)) continue;
            seen.insert(key);
        }
        kept.append(event);
    }
    // The list was gathered newest first; warmRenderCacheSync expects the newest row at the end.
    std::reverse(kept.begin(), kept.end());
    warmRenderCacheSync(kept, {}, machine, renderLimit);
}

QCoro::Task<void> warmIncomingRenderCache(QList<SessionConversationEvent> events, QString machine)
{
    if (events.isEmpty()) co_return;
    auto future = QtConcurrent::run([events = std::move(events), machine] { warmStreamBatch(events, machine); });
    co_await future;
}

void warmRenderCacheSync(const QList<SessionConversationEvent>& events, const QSet<QString>& supersededReceipts,
                         const QString& machine, int limit)
{
    if (limit <= 0 || events.isEmpty()) return;
    int counted = 0;
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        const SessionConversationEvent& event = events.at(i);
        if (supersededReceipts.contains(event.eventID)) continue;
        if (SessionConversationDisplay::isRecordedTerminalOutput(event)) continue;
        if (prewarmIsHiddenReceipt(event)) continue;
        const bool counts = !SessionHelperTraffic::isHelperTraffic(event);
        prewarmRenderRow(event, machine);
        // A row counts towards the limit even if prewarmRenderRow left it unrendered, so the
        // rendered count can be lower. With limit 2 and rows user, helper, assistant, all three
        // are visited, because the helper row does not count.
        if (counts && ++counted >= limit) break;
    }
}

qsizetype renderedRowCount()
{
    return prewarmRendered.load(std::memory_order_relaxed);
}

void resetRenderedRowCount()
{
    prewarmRendered.store(0, std::memory_order_relaxed);
}

} // namespace tolvane::SessionConversationPrewarm
