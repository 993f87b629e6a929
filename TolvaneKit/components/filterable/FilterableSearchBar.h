#pragma once
// The one search field of the filterable family. The query belongs to the
// caller: `queryChanged` reports the owner's edits (typing and clearing),
// `setQuery` writes it. Filtering is the caller's.

#include "TolvaneKit/components/filterable/FilterableSearchBarStyle.h"

#include <QtWidgets/QWidget>

class QLineEdit;
class QToolButton;
class QHBoxLayout;
class QLabel;

namespace tolvane {

class FilterableSearchBar final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// Placeholder and accessible name of the field, shown verbatim.
        QString prompt;
        /// Focus the field when the bar comes on screen.
        bool autoFocusOnDesktop = true;
        bool compact = false;
        FilterableSearchBarStyle style = FilterableSearchBarStyle::standard;
        bool isDisabled = false;
        QString searchAccessibilityIdentifier = QStringLiteral("filterable-picker-search");
        QString clearAccessibilityIdentifier = QStringLiteral("filterable-picker-clear");
    };

    explicit FilterableSearchBar(Options options, QWidget* parent = nullptr);

    QString query() const;
    /// Writes the query without emitting `queryChanged`.
    void setQuery(const QString& query);
    void setDisabled(bool disabled);
    bool isSearchFocused() const;
    void focusSearch();

    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    const Options& options() const { return m_options; }

Q_SIGNALS:
    /// The owner changed the text (typing or the clear button).
    void queryChanged(const QString& query);
    /// After the clear button has emptied the query.
    void cleared();
    /// Return in the field.
    void submitted();
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateClearButton();
    void applyStyle();

    Options m_options;
    QLineEdit* m_field = nullptr;
    QToolButton* m_clear = nullptr;
    QLabel* m_icon = nullptr;
    QHBoxLayout* m_row = nullptr;
    bool m_focused = false;
};

} // namespace tolvane
