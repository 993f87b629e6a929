#pragma once
// The popover of a session header control: a `Qt::Popup` frame that holds the
// host's content (created once with the header, kept while closed), opens
// below its anchor and reports each close once (`dismissed`), whether a press
// outside, Escape or the host closed it.

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

namespace tolvane {

class DynamicColor;

class SessionHeaderPopover : public QFrame {
    Q_OBJECT
public:
    /// Takes ownership of `content` (may be null: an empty popover).
    SessionHeaderPopover(QWidget* content, const DynamicColor& background, QWidget* anchor);

    QWidget* content() const { return m_content; }
    /// Opens below the anchor's bounds (arrow edge: top).
    void open();

Q_SIGNALS:
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_anchor;
};

} // namespace tolvane
