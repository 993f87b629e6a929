/*
 * Decides how timeline events are drawn when agent messages are folded: as the start of a run, in
 * full, skipped or normally. build walks the items once in order and gathers neighbouring messages
 * into a run; when collapsed, it holds activity groups back until a later update shows that they
 * lie inside that run. close ends a run and stores it under its first event's ID. disposition then
 * only looks up what build has filled in.
 */
#include "TolvaneKit/models/chat/AgentFoldPlan.h"

#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

namespace tolvane {

namespace {

// Only standalone events are searched; outputs inside activity groups do not count.
std::optional<QString> newestOutputID(const std::vector<AgentFoldPlan::ItemView>& items)
{
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (it->event && it->event->type == u"assistant.output") return it->event->eventID;
    return std::nullopt;
}

} // namespace

AgentFoldPlan::AgentFoldPlan(const std::vector<ItemView>& items, HelperMessagesMode mode)
    : m_mode(mode)
{
    build(items);
}

AgentFoldPlan::AgentFoldPlan(const QList<ChatTimelineItem>& items, HelperMessagesMode mode)
    : m_mode(mode)
{
    // The views point into `items` and are used only during the build; stored runs hold their own
    // copies of the events.
    std::vector<ItemView> views;
    views.reserve(size_t(items.size()));
    for (const ChatTimelineItem& item : items) {
        if (const auto* e = item.eventValue()) views.push_back(ItemView{e, nullptr, nullptr});
        else views.push_back(ItemView{nullptr, &item.groupValue()->id(), &item.groupValue()->events});
    }
    build(views);
}

AgentFoldPlan::Disposition AgentFoldPlan::disposition(const SessionConversationEvent& event) const
{
    const auto it = m_starts.constFind(event.eventID);
    if (it != m_starts.cend()) return Disposition{Disposition::Kind::run, *it};
    if (m_fulls.contains(event.eventID)) return Disposition{Disposition::Kind::full, {}};
    if (m_skipped.contains(event.eventID)) return Disposition{Disposition::Kind::skip, {}};
    return Disposition{Disposition::Kind::normal, {}};
}

void AgentFoldPlan::close(QList<SessionConversationEvent>& run, std::vector<PendingGroup>& pending)
{
    if (!run.isEmpty()) {
        bool store = m_mode == HelperMessagesMode::collapsed;
        // In hidden mode a run without a status reply is not stored. Its events are already in
        // m_skipped, so they do not appear at all.
        if (m_mode == HelperMessagesMode::hidden)
            store = std::any_of(run.cbegin(), run.cend(), SessionHelperTraffic::isStatusReply);
        if (store) m_starts.insert(run.first().eventID, run);
    }
    run.clear();
    // Groups still pending had no update after them, so they stay outside the run and are not
    // marked as folded.
    pending.clear();
}

// Offsets refer to the run before any group was put in, so a new list is built instead of
// inserting in place. With run [A, T] and a group G held at offset 1, the result is A, G's events,
// T.
void AgentFoldPlan::flushPendingBridges(QList<SessionConversationEvent>& run, std::vector<PendingGroup>& pending)
{
    if (pending.empty()) return;
    QList<SessionConversationEvent> rebuilt;
    size_t next = 0;
    auto insertGroup = [&](const PendingGroup& g) {
        for (const SessionConversationEvent& e : *g.events) {
            rebuilt.append(e);
            m_skipped.insert(e.eventID);
        }
        m_foldedActivityGroupIDs.insert(g.id);
    };
    for (qsizetype p = 0; p < run.size(); ++p) {
        while (next < pending.size() && pending[next].insertOffset <= p) insertGroup(pending[next++]);
        rebuilt.append(run[p]);
    }
    while (next < pending.size()) insertGroup(pending[next++]);
    run = std::move(rebuilt);
    pending.clear();
}

void AgentFoldPlan::build(const std::vector<ItemView>& items)
{
    const std::optional<QString> newest = newestOutputID(items);
    QList<SessionConversationEvent> run;
    std::vector<PendingGroup> pending;
    for (const ItemView& item : items) {
        const std::optional<AgentMessageInfo> info =
            item.event ? AgentMessageFold::info(*item.event) : std::optional<AgentMessageInfo>();
        if (info) {
            const SessionConversationEvent& e = *item.event;
            if (info->isUpdate) {
                if (m_mode == HelperMessagesMode::expanded) {
                    close(run, pending);
                } else {
                    if (!run.isEmpty()) flushPendingBridges(run, pending);
                    else close(run, pending);
                    // The newest output ends the run and stays a normal event, so it remains
                    // visible. Groups just before it were already folded by the flush above.
                    if (newest && e.eventID == *newest) {
                        close(run, pending);
                    } else {
                        m_skipped.insert(e.eventID);
                        run.append(e);
                    }
                }
            } else if (m_mode == HelperMessagesMode::hidden) {
                m_skipped.insert(e.eventID);
                // Remembered so that later activity groups replying to this message are hidden
                // too.
                m_hiddenTriggerIDs.insert(e.eventID);
            } else if (m_mode == HelperMessagesMode::expanded) {
                close(run, pending);
                m_fulls.insert(e.eventID);
            } else {
                m_skipped.insert(e.eventID);
                run.append(e);
            }
            continue;
        }
        if (!item.groupID) {
            close(run, pending);
            continue;
        }
        switch (m_mode) {
        case HelperMessagesMode::collapsed:
            // The offset is the run's current length, which puts the group behind the last message
            // gathered so far.
            if (!run.isEmpty()) pending.push_back(PendingGroup{run.size(), *item.groupID, item.groupEvents});
            else close(run, pending);
            break;
        case HelperMessagesMode::hidden: {
            const bool repliesToHidden =
                std::any_of(item.groupEvents->cbegin(), item.groupEvents->cend(), [&](const SessionConversationEvent& e) {
                    return m_hiddenTriggerIDs.contains(e.replyTo ? e.replyTo->eventID : QString());
                });
            // One reply to a hidden message hides the whole group, and the run stays open across
            // it.
            if (repliesToHidden) {
                m_foldedActivityGroupIDs.insert(*item.groupID);
                for (const SessionConversationEvent& e : *item.groupEvents) m_skipped.insert(e.eventID);
            } else {
                close(run, pending);
            }
            break;
        }
        case HelperMessagesMode::expanded: close(run, pending); break;
        }
    }
    close(run, pending);
    // Events are marked as skipped while they are gathered; the first one has to carry its run, so
    // its mark is taken back.
    for (auto it = m_starts.cbegin(); it != m_starts.cend(); ++it) m_skipped.remove(it.key());
}


} // namespace tolvane
