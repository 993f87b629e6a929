#pragma once
// The rows of the settings search panel: for each group (a section with
// results, catalog order) a heading row with the section's title, then one
// row per result. `activeIndex` is a position in the flat result list; the
// row of the first result with that setting id is drawn as selected.

#include "TolvaneKit/models/settings/SettingsV2Catalog.h"

#include <QtCore/QAbstractListModel>

namespace tolvane {

class SettingsV2SearchModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        HeadingRole = Qt::UserRole + 1, ///< bool: a section heading
        FlatIndexRole,                  ///< int: the result's position in the flat list (-1 on headings)
        SettingIDRole,
        IdentifierRole,                 ///< "settings-search-" + the setting id
        LabelRole,
        PlaceRole,                      ///< section title "  ›  " tab title
        HelpRole,
        ValueRole,
        SelectedRole,
    };

    explicit SettingsV2SearchModel(QObject* parent = nullptr);

    void setResults(const QList<SettingsV2SearchGroup>& groups, const QList<SettingsV2SearchResult>& flat, const QString& query);
    void setActiveIndex(int index);
    const QString& query() const { return m_query; }
    /// The row of the result at `flatIndex`'s setting id (its first occurrence), or -1.
    int rowOfFlatIndex(int flatIndex) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        bool heading = false;
        QString title; // heading: the section's title in capitals
        SettingsV2SearchResult result;
        int flatIndex = -1;
    };
    QList<Row> m_rows;
    QString m_query;
    int m_active = 0;
};

} // namespace tolvane
