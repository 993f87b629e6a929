#pragma once
// What the session model picker shows, pure: the catalogue reduced by the
// search query and the open sections (`resolve`), the models the keyboard
// walks (`visibleModels`), the highlighted id, and the flat list of rows the
// list draws (section titles, collapsible headers, model rows, "No matches").
//
// Embedded mode (inside the session information sheet) lists the current
// model in a "Selected" section of its own, keeps favourites in a collapsible
// section, and shows Recent and the provider groups only for a session that
// can switch. Sheet mode lists Favorites and Recent under plain titles and
// every provider group. A section opens while searching or when its key is in
// `expanded` (a provider's key is its `provider`; Recent's is `recentKey()`).

#include "TolvaneKit/models/sessionmodels/SessionModelCatalog.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane::SessionModelPickerContent {

/// The NUL character followed by "recent": no provider can clash with it.
const QString& recentKey();

struct Inputs {
    QString query;
    QSet<QString> expanded;
    bool embedded = false;
    /// The store's favourite ids, in the owner's order.
    QStringList favorites;
    /// Embedded mode: the persisted open state of the Favorites section.
    bool favoritesOpen = true;
};

struct GroupRows {
    SessionModelGroup group;
    QList<SessionModelOption> models;
};

struct Resolved {
    QHash<QString, SessionModelOption> lookupByID;
    QList<SessionModelOption> favorites;
    QList<SessionModelOption> recent;
    QList<GroupRows> groups;
    /// What the keyboard walks, top to bottom; a model listed twice is here twice.
    QList<SessionModelOption> visibleModels;
};

/// The query trimmed of white space is not empty.
bool searching(const QString& query);
/// The options of `ids` the catalogue knows, in order, filtered by the query
/// (best match first while searching).
QList<SessionModelOption> filtered(const QList<SessionModelOption>& options, const QString& query);
Resolved resolve(const SessionModelCatalog& catalog, const Inputs& inputs);
/// The id of `visibleModels[activeIndex]` when the highlight shows.
std::optional<QString> highlightedID(const Resolved& resolved, qsizetype activeIndex, bool highlightActive,
                                     const QString& query);
/// The first group (in catalogue order) listing the current model.
std::optional<QString> currentProvider(const SessionModelCatalog& catalog);

struct Row {
    enum class Kind { sectionTitle, favoritesHeader, disclosure, model, noMatches };
    Kind kind = Kind::model;
    /// Section title, header title or "No matches".
    QString title;
    /// Headers: the number of rows under them; their key (disclosures) and open state.
    qsizetype count = 0;
    QString key;
    bool open = false;
    /// Model rows.
    SessionModelOption option;
    bool current = false;
    bool favorite = false;
    bool highlighted = false;
    /// False only for the "Selected" row (no focus, no highlight).
    bool selectable = true;

    bool operator==(const Row&) const = default;
};

QList<Row> rows(const SessionModelCatalog& catalog, const Resolved& resolved, const Inputs& inputs,
                const std::optional<QString>& highlightedID);

} // namespace tolvane::SessionModelPickerContent
