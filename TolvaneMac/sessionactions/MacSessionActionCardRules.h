#pragma once
// The pure rules of the session action card: its sections (one block, or the
// header menu's sections when a header context is given), the four texts a
// query is matched against, the filtered sections, where the busy-restart
// prompt sits, and the fixed height of the list area.

#include "TolvaneKit/components/filterable/FilterableSection.h"
#include "TolvaneKit/models/sessionactions/SessionActionItem.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"

#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

/// One row of the card's list: the item under a unique id.
struct MacSessionActionCardRow {
    QString id;
    SessionActionItem item;
    bool operator==(const MacSessionActionCardRow&) const = default;
};

namespace MacSessionActionCardRules {

inline constexpr int width = 300;
inline constexpr int emptyHeight = 52;
inline constexpr int maxHeight = 720;
inline constexpr int rowHeight = 36;
inline constexpr int detailHeight = 30;
inline constexpr int confirmationHeight = 96;
inline constexpr int sectionGap = 9;

/// Ids handled by the session header, never by the performer.
bool isHeaderOnly(const SessionActionID& id);

/// With a context: the header menu's arrangement of items and the context's extras.
QList<QList<SessionActionItem>> sections(const QList<SessionActionItem>& items,
                                         const std::optional<SessionHeaderMenuContext>& context);
/// Title; main part; second part; disabled reason, else subtitle, else empty.
QStringList filterFields(const SessionActionItem& item, bool headerForm);
/// Each section filtered by the query (blank: unchanged); empty sections dropped.
/// A section's id is the title of its first remaining item.
QList<FilterableSection<MacSessionActionCardRow>> filtered(const QList<QList<SessionActionItem>>& sections,
                                                           const QString& query, bool headerForm);
/// The id of the last shown row whose id is restart or restart-with-update.
std::optional<SessionActionID> lastRestartRow(const QList<SessionActionItem>& shown);
/// The list's height from the unfiltered sections.
int height(const QList<QList<SessionActionItem>>& sections, bool killConfirmOpenAtRoot, bool busyPromptWithRestartRow);

} // namespace MacSessionActionCardRules

} // namespace tolvane
