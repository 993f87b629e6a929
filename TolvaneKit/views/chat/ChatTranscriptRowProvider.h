#pragma once
// What the transcript scroll view asks of its owner about rows: which kind a
// row is (widgets are recycled per kind), a new widget of a kind, binding a
// widget to a row, and a quick height estimate for rows not measured yet.

class QModelIndex;
class QWidget;

namespace tolvane {

class ChatTranscriptRowProvider {
public:
    virtual ~ChatTranscriptRowProvider() = default;
    virtual int kindOf(const QModelIndex& index) const = 0;
    /// A new widget for rows of `kind`, parented to `parent`.
    virtual QWidget* create(int kind, QWidget* parent) = 0;
    /// Shows the row in a widget made for its kind (possibly showing another row before).
    virtual void bind(QWidget* widget, const QModelIndex& index) = 0;
    /// A cheap guess of the row's height at `width`, before it was measured.
    virtual int estimateHeight(const QModelIndex& index, int width) const = 0;
    /// Draws or clears the anchor highlight on a bound widget.
    virtual void setHighlighted(QWidget* widget, bool highlighted)
    {
        (void)widget;
        (void)highlighted;
    }
};

} // namespace tolvane
