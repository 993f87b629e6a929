#pragma once
// The kit's frame for a sheet: a large title (22 semibold, shrinking to 0.8,
// then cut) with a round close button when a close action is given, the content
// below, 18 padding at the sides and top and 24 at the bottom, on the sheet
// colour. The close button and Escape call the action; the sheet never closes
// itself.

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class FittedLabel;
class SheetCloseButton;

class TNSheet : public QWidget {
    Q_OBJECT
public:
    TNSheet(const QString& title, std::function<void()> onClose, QWidget* content, QWidget* parent = nullptr);

    FittedLabel* titleLabel() const { return m_title; }
    /// Null when the sheet has no close action.
    SheetCloseButton* closeButton() const { return m_close; }
    QWidget* content() const { return m_content; }

private:
    FittedLabel* m_title;
    SheetCloseButton* m_close = nullptr;
    QWidget* m_content;
    std::function<void()> m_onClose;
};

} // namespace tolvane
