/*
 * Picks one of two messages, or none, when the view is built. The choice is not revisited, so a
 * changed query needs a new view. At most one of the two child pointers is set, and the accessors
 * return null for the other.
 */
#include "TolvaneKit/components/filterable/FilterableEmptyStateView.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableNoMatchesView.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

FilterableEmptyStateView::FilterableEmptyStateView(const QString& activeQuery, const QString& emptyMessage,
    const std::optional<QString>& emptyCollectionMessage, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Trimmed first, so a query of spaces counts as blank and gets the collection message.
    if (!activeQuery.trimmed().isEmpty()) {
        m_noMatches = new FilterableNoMatchesView(emptyMessage, std::move(onClear), this);
        layout->addWidget(m_noMatches);
    } else if (emptyCollectionMessage) {
        m_collection = new QLabel(*emptyCollectionMessage, this);
        // Keeps QLabel from reading markup in the message as rich text.
        m_collection->setTextFormat(Qt::PlainText);
        m_collection->setWordWrap(true);
        m_collection->setAlignment(Qt::AlignCenter);
        m_collection->setFont(FilterableLook::subheadline());
        // The colour is looked up inside the callback, so each run takes the current one; only
        // WindowText changes in the label's palette.
        Appearance::follow(m_collection, [label = m_collection] {
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, FilterableLook::secondary(label));
            label->setPalette(pal);
        });
        m_collection->setContentsMargins(16, 32, 16, 32);
        layout->addWidget(m_collection);
    }
}

} // namespace tolvane
