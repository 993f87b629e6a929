/*
 * Builds the more-menu in two steps: extras() turns the context's facts into items, and arrange()
 * sorts those and the session's own actions into the table held by sections(). That table alone
 * decides grouping and order, so the order in which items are appended matters only between
 * duplicates of one identifier. An item whose identifier is not in the table is left out without
 * notice. split() works on a title alone and shares nothing with the other steps.
 */
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"

namespace tolvane::SessionHeaderMenu {

namespace {
using Case = SessionActionID::Case;
}

const QList<QList<SessionActionID>>& sections()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned reference.
    static const QList<QList<SessionActionID>> all = {
        {Case::openParent, Case::rename, Case::pin, Case::unpin, Case::resumeOnRestart, Case::rudezLink,
         Case::autoUpdate, Case::changeType},
        {Case::viewOnly, Case::control, Case::handoff, Case::shareLink, Case::resumeOn},
        {Case::selectMessages, Case::readHistory},
        {Case::stopTurn, Case::restart, Case::restartUpdate, Case::restartNow, Case::cancelQueuedRestart,
         Case::cleanUpAgents, Case::openCodeControls, Case::archive, Case::restore, Case::kill, Case::deleteSession},
        {Case::copyID},
        {Case::showHelperTraffic, Case::showToolSteps},
    };
    return all;
}

QList<SessionActionItem> extras(const SessionHeaderMenuContext& c)
{
    QList<SessionActionItem> items;
    // This test and the next take opposite values of `inTerminal`, so a context gives at most one
    // of the two items.
    if (c.canSelectMessages && !c.inTerminal)
        items.append(SessionActionItem(Case::selectMessages, QStringLiteral("Select messages"), QStringLiteral("checklist")));
    if (c.inTerminal && c.hasHistory)
        items.append(SessionActionItem(Case::readHistory, QStringLiteral("Read history"), QStringLiteral("clock.arrow.circlepath")));
    if (c.canStop) items.append(SessionActionItem(Case::stopTurn, QStringLiteral("Stop turn"), QStringLiteral("stop.fill")));
    if (c.isOpenCode)
        items.append(SessionActionItem(Case::openCodeControls, QStringLiteral("OpenCode controls"), QStringLiteral("slider.horizontal.3")));
    // The optional being set decides whether the toggle appears, and its value is only passed on:
    // a set false still adds the item.
    if (c.showHelperTraffic)
        items.append(SessionActionItem(Case::showHelperTraffic, QStringLiteral("Show helper traffic"), QStringLiteral("person.2"),
                                       SessionActionItem::Role::normal, std::nullopt, false, *c.showHelperTraffic));
    if (c.showToolSteps)
        items.append(SessionActionItem(Case::showToolSteps, QStringLiteral("Show tool steps"), QStringLiteral("list.bullet"),
                                       SessionActionItem::Role::normal, std::nullopt, false, *c.showToolSteps));
    return items;
}

QList<QList<SessionActionItem>> arrange(const QList<SessionActionItem>& actions, const QList<SessionActionItem>& extras)
{
    // Actions are searched before extras, so an action hides an extra with the same identifier.
    // The pointer refers into the caller's lists and is copied from before they can go away.
    const auto firstOf = [&](const SessionActionID& id) -> const SessionActionItem* {
        for (const SessionActionItem& item : actions)
            if (item.id() == id) return &item;
        for (const SessionActionItem& item : extras)
            if (item.id() == id) return &item;
        return nullptr;
    };
    QList<QList<SessionActionItem>> groups;
    for (const QList<SessionActionID>& section : sections()) {
        QList<SessionActionItem> group;
        for (const SessionActionID& id : section)
            if (const SessionActionItem* item = firstOf(id)) group.append(*item);
        if (!group.isEmpty()) groups.append(std::move(group));
    }
    return groups;
}

std::pair<QString, std::optional<QString>> split(const QString& title)
{
    // The spaces belong to the separator: "A—B" stays whole, while "A — B — C" gives "A" and "B —
    // C". A title that ends in the separator gives an empty second part, not none.
    static const QString separator = QStringLiteral(" \u2014 ");
    const qsizetype at = title.indexOf(separator);
    if (at < 0) return {title, std::nullopt};
    return {title.left(at), title.mid(at + separator.size())};
}

} // namespace tolvane::SessionHeaderMenu
