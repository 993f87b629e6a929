/*
 * Turns a flat list of session actions into the blocks, rows and height a card shows. The result
 * of `sections` is the input of both `filtered`, which makes the rows matching a query, and
 * `height`, which sizes the list. The functions keep no state, so a caller has to pass the same
 * `updateHeader` to `sections` and `filtered` for the update block to be split off and titled.
 */
#include "TolvaneMac/sessionactions/MacSessionActionCardRules.h"

#include "TolvaneKit/components/filterable/FilterableSearch.h"

#include <algorithm>

namespace tolvane {

bool MacSessionActionCardRules::isHeaderOnly(const SessionActionID& id)
{
    using C = SessionActionID::Case;
    switch (id.kind()) {
    case C::selectMessages:
    case C::readHistory:
    case C::stopTurn:
    case C::openCodeControls:
    case C::showHelperTraffic:
    case C::showToolSteps: return true;
    default: return false;
    }
}

bool MacSessionActionCardRules::isUpdateItem(const SessionActionID& id)
{
    using C = SessionActionID::Case;
    return id.kind() == C::restartNow || id.kind() == C::cancelQueuedRestart || id.kind() == C::autoUpdate;
}

QList<QList<SessionActionItem>> MacSessionActionCardRules::sections(const QList<SessionActionItem>& items,
                                                                    const std::optional<SessionHeaderMenuContext>& context,
                                                                    const std::optional<QString>& updateHeader)
{
    QList<SessionActionItem> update;
    QList<SessionActionItem> rest;
    // The conditional picks one of the two lists by reference, so an item lands in exactly one and
    // keeps its relative order. Without an update header, update items stay in `rest`.
    for (const SessionActionItem& item : items) (updateHeader && isUpdateItem(item.id()) ? update : rest).append(item);
    QList<QList<SessionActionItem>> out;
    if (!update.isEmpty()) out.append(update);
    // Only `rest` is arranged, which keeps the update block first. Without a context, `rest` is
    // appended even when empty; `filtered` and `height` both pass over empty sections.
    if (context) out += SessionHeaderMenu::arrange(rest, SessionHeaderMenu::extras(*context));
    else out.append(rest);
    return out;
}

QStringList MacSessionActionCardRules::filterFields(const SessionActionItem& item, bool headerForm)
{
    QString main = item.title();
    QString second;
    if (headerForm) {
        const auto [before, after] = SessionHeaderMenu::split(item.title());
        main = before;
        second = after.value_or(QString());
    }
    // There are four positions in either form, with an empty string for an absent part. Outside
    // header form the main part equals the title.
    return {item.title(), main, second, item.detailLine().value_or(QString())};
}

QList<FilterableSection<MacSessionActionCardRow>>
MacSessionActionCardRules::filtered(const QList<QList<SessionActionItem>>& sections, const QString& query, bool headerForm,
                                    const std::optional<QString>& updateHeader)
{
    QList<FilterableSection<MacSessionActionCardRow>> out;
    for (const QList<SessionActionItem>& section : sections) {
        QList<MacSessionActionCardRow> rows;
        for (const SessionActionItem& item : section) rows.append({item.id().debugName(), item});
        rows = FilterableSearch::filter(rows, query, [headerForm](const MacSessionActionCardRow& r) {
            return filterFields(r.item, headerForm);
        });
        if (rows.isEmpty()) continue;
        // Tests the unfiltered section, so a query that leaves just the update items of a mixed
        // section doesn't give it the title.
        const bool update = updateHeader && std::all_of(section.cbegin(), section.cend(), [](const SessionActionItem& item) {
            return isUpdateItem(item.id());
        });
        out.append({rows.first().item.title(), update ? updateHeader : std::nullopt, rows, false});
    }
    return out;
}

std::optional<SessionActionID> MacSessionActionCardRules::lastRestartRow(const QList<SessionActionItem>& shown)
{
    std::optional<SessionActionID> last;
    for (const SessionActionItem& item : shown) {
        const auto kind = item.id().kind();
        if (kind == SessionActionID::Case::restart || kind == SessionActionID::Case::restartUpdate) last = item.id();
    }
    return last;
}

int MacSessionActionCardRules::height(const QList<QList<SessionActionItem>>& sections, bool killConfirmOpenAtRoot,
                                      bool busyPromptWithRestartRow, bool titledUpdateSection)
{
    int items = 0;
    int total = 8;
    for (const QList<SessionActionItem>& section : sections)
        for (const SessionActionItem& item : section) {
            ++items;
            total += rowHeight;
            if (item.subtitle || item.disabledReason) total += detailHeight;
        }
    // With no items, `emptyHeight` replaces the running total. Three items, one with a subtitle,
    // in two sections give 8 + 3 * 36 + 30 + 44 = 190, then one gap of 9 makes 199.
    total = items == 0 ? emptyHeight : total + 44;
    int nonEmpty = 0;
    for (const QList<SessionActionItem>& section : sections)
        if (!section.isEmpty()) ++nonEmpty;
    if (nonEmpty > 1) total += sectionGap * (nonEmpty - 1);
    if (killConfirmOpenAtRoot) total += confirmationHeight;
    if (busyPromptWithRestartRow) total += confirmationHeight;
    if (titledUpdateSection && items > 0) total += sectionTitleHeight;
    // The cap comes last, so prompts and titles can't push the list past `maxHeight`.
    return std::min(total, maxHeight);
}

} // namespace tolvane
