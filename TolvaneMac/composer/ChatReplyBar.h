#pragma once
// The bar above the composer while the owner replies to one message: an
// accent stripe, "Replying to …" and a two-line snippet, and a button that
// cancels the reply.

#include "TolvaneKit/models/chat/ReplyTarget.h"

#include <QtWidgets/QFrame>

class QLabel;
class QToolButton;

namespace tolvane {

class ChatReplyBar : public QFrame {
    Q_OBJECT
public:
    explicit ChatReplyBar(QWidget* parent = nullptr);

    void setTarget(const ReplyTarget& target);
    static QString heading(const ReplyTarget& target);
    static QString snippetLine(const ReplyTarget& target);
    QLabel* headingLabel() const { return m_heading; }
    QLabel* snippetLabel() const { return m_snippet; }
    QToolButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_heading;
    QLabel* m_snippet;
    QToolButton* m_cancel;
};

} // namespace tolvane
