#pragma once
// Search over a settings catalog: the query trimmed and lower-cased; each
// setting without `opens`, in catalog order, matches when its label, help,
// value text (the catalog's `values` entry by setting id) or one of its
// keywords contains the query, case ignored. No ranking, no limit.
// Grouping for display: one group per section that has results, in
// catalog order.

#include "TolvaneKit/models/settings/SettingsV2Catalog.h"

namespace tolvane::SettingsV2Search {

QList<SettingsV2SearchResult> search(const SettingsV2Catalog& catalog, const QString& query);
QList<SettingsV2SearchGroup> group(const SettingsV2Catalog& catalog, const QList<SettingsV2SearchResult>& results);

} // namespace tolvane::SettingsV2Search
