#pragma once
// Small pieces the "Connected apps" page and the connectors sheet share:
// plain-text labels (server texts are never read as rich text), the failure
// and confirmation lines, pill buttons with an id, a section frame with a
// header and a footer, and starting a store call from a button.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/components/TNPillButton.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class SymbolLabel;

namespace ConnectionsViewParts {

/// A wrapping plain-text label.
QLabel* text(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent);
/// A caption line with "exclamationmark.triangle.fill" in the danger colour, selectable.
SymbolLabel* failureLine(const QString& id, QWidget* parent);
/// A caption line with "checkmark.circle.fill" in green.
SymbolLabel* noticeLine(const QString& id, QWidget* parent);
/// A pill with its symbol, object and accessible names.
TNPillButton* pill(TNPillButton::Kind kind, const QString& text, const QString& symbol, const QString& id, QWidget* parent);
/// Sets `text` and shows the line only when `value` holds text.
void showOptional(SymbolLabel* line, const std::optional<QString>& value);

/// A list section: a header line, its rows, a footer line.
class Section : public QWidget {
public:
    Section(const QString& id, QWidget* parent);
    void setHeader(const QString& text);
    void setFooter(const QString& text);
    QLabel* header() const { return m_header; }
    QLabel* footer() const { return m_footer; }
    /// Where the rows go.
    QVBoxLayout* rows() const { return m_rows; }

private:
    QLabel* m_header;
    QLabel* m_footer;
    QVBoxLayout* m_rows;
};

} // namespace ConnectionsViewParts
} // namespace tolvane
