#pragma once
// A popup window attached to a control, for the family's popover lists. It
// closes on a click outside (and on Escape when its content leaves Escape
// unhandled), deletes itself once closed and reports the close once.

#include <QtWidgets/QFrame>

#include <functional>

namespace tolvane {

class FilterablePopover final : public QFrame {
    Q_OBJECT
public:
    explicit FilterablePopover(QWidget* anchor);

    /// Takes `content` into the popover.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    /// Shows the popover under its anchor (above it when there is no room).
    void present();

Q_SIGNALS:
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_anchor = nullptr;
    QWidget* m_content = nullptr;
    bool m_reported = false;
};

} // namespace tolvane
