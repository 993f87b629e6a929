#pragma once
// The floating button of a transcript scrolled away from its end: a round
// arrow while nothing arrived since the reader left, else a capsule counting
// the new messages ("1 new message", "N new messages").

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class ChatJumpToLatestButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChatJumpToLatestButton(QWidget* parent = nullptr);

    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    /// "1 new message", "N new messages", or empty below 1.
    static QString label(qint64 count);
    /// The accessible name: "Jump to latest message", or "N new messages. Jump to latest".
    static QString accessibleLabel(qint64 count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count = 0;
};

} // namespace tolvane
