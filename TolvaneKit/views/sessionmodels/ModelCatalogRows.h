#pragma once
// The rows of a hosted-model list as one list model: an optional default
// entry first ("Default: …" / "OpenCode default"), then the models, grouped
// into titled sections by `ModelGroupSections` when asked, then an optional
// message line ("No model matches …"). Each row knows the accessibility id a
// test finds it by: "model-" + id (or the caller's prefix), "model-section-" +
// title.

#include "TolvaneKit/models/OpenRouterModel.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace tolvane {

class ModelCatalogRows final : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        enum class Kind { defaultEntry, section, model, message };
        Kind kind = Kind::model;
        QString title;
        QString detail;
        OpenRouterModel model;
        bool selected = false;
        bool highlighted = false;
        QString identifier;
    };
    enum Role { KindRole = Qt::UserRole + 1, IdentifierRole, ModelIdRole, SelectedRole, HighlightedRole };

    struct Content {
        std::optional<Entry> defaultEntry;
        QList<OpenRouterModel> models;
        std::optional<QString> selection;
        std::optional<QString> highlightedID;
        bool grouped = true;
        QString rowPrefix = QStringLiteral("model-");
        std::optional<QString> message;
    };

    explicit ModelCatalogRows(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setContent(const Content& content);
    const QList<Entry>& entries() const { return m_entries; }
    const Entry* entryAt(int row) const { return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr; }
    /// The row whose identifier is `identifier`; -1 when none.
    int rowOf(const QString& identifier) const;

private:
    QList<Entry> m_entries;
};

} // namespace tolvane
