#pragma once
// The tools of one connector as a list model, in the order the store gives
// them (never sorted or filtered here). `setTools` resets the model only
// when the list changed.

#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include <QtCore/QAbstractListModel>

namespace tolvane {

class ConnectorToolModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        /// The title, else the name.
        TitleRole,
        DescriptionRole,
        IdentifierRole,
    };

    explicit ConnectorToolModel(QObject* parent = nullptr);

    void setTools(QList<ConnectorToolItem> tools);
    const QList<ConnectorToolItem>& tools() const { return m_tools; }

    /// The title shown for a tool: its title when not empty, else its name.
    static QString shownTitle(const ConnectorToolItem& tool);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ConnectorToolItem> m_tools;
};

} // namespace tolvane
