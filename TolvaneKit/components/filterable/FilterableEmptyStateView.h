#pragma once
// The empty state of a filterable list: "no matches" with a clear button when
// the query is not blank, else the collection message when there is one, else
// nothing.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tolvane {

class FilterableNoMatchesView;

class FilterableEmptyStateView final : public QWidget {
    Q_OBJECT
public:
    FilterableEmptyStateView(const QString& activeQuery, const QString& emptyMessage,
        const std::optional<QString>& emptyCollectionMessage, std::function<void()> onClear, QWidget* parent = nullptr);

    /// The no-matches view, when shown.
    FilterableNoMatchesView* noMatches() const { return m_noMatches; }
    /// The collection message, when shown.
    QLabel* collectionMessage() const { return m_collection; }

private:
    FilterableNoMatchesView* m_noMatches = nullptr;
    QLabel* m_collection = nullptr;
};

} // namespace tolvane
