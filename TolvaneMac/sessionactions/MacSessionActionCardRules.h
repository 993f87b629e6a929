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

inline constexpr int sectionTitleHeight = 30;

/// "Restart now", "Cancel queued restart" and "Update this session
/// automatically": the continuity update's own items.
bool isUpdateItem(const SessionActionID& id);

/// With a context: the header menu's arrangement of items and the context's
/// extras. With an update header (the session waits to restart into a newer
/// CLI), the update's items that are there form a section of their own
/// first, and are not repeated below.
QList<QList<SessionActionItem>> sections(const QList<SessionActionItem>& items,
                                         const std::optional<SessionHeaderMenuContext>& context,
                                         const std::optional<QString>& updateHeader = std::nullopt);
/// Title; main part; second part; disabled reason, else subtitle, else empty.
QStringList filterFields(const SessionActionItem& item, bool headerForm);
/// Each section filtered by the query (blank: unchanged); empty sections dropped.
/// A section's id is the title of its first remaining item; the section of
/// update items is titled with `updateHeader`, the others are untitled.
QList<FilterableSection<MacSessionActionCardRow>> filtered(const QList<QList<SessionActionItem>>& sections,
                                                           const QString& query, bool headerForm,
                                                           const std::optional<QString>& updateHeader = std::nullopt);
/// The id of the last shown row whose id is restart or restart-with-update.
std::optional<SessionActionID> lastRestartRow(const QList<SessionActionItem>& shown);
/// The list's height from the unfiltered sections.
/// A titled update section adds its title's height.
int height(const QList<QList<SessionActionItem>>& sections, bool killConfirmOpenAtRoot, bool busyPromptWithRestartRow,
           bool titledUpdateSection = false);

} // namespace MacSessionActionCardRules

} // namespace tolvane
