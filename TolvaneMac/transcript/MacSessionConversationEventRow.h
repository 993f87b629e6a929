#pragma once
// One event of a conversation transcript: recorded terminal output for text
// observed in the terminal or a saved transcript; a status chip (or the held
// message card) for system events; otherwise a bubble, the owner's on the
// right in an outline and the CLI's on the left, with its provenance line,
// readable content, notes, answer-anchor chips and, under owner messages,
// the delivery mark. Rebuilt only when its row value changes; recycled by
// the transcript for other rows of the same kind.

#include "TolvaneMac/transcript/MacSessionConversationRow.h"

#include <QtWidgets/QWidget>

#include <optional>

#include <memory>

class QBoxLayout;
class QLayoutItem;

namespace tolvane {

struct ChatContext;
class MacSessionConversationRowActions;

class MacSessionConversationEventRow final : public QWidget {
    Q_OBJECT
public:
    enum class Form { recordedOutput, heldCard, chip, compactChip, ownerBubble, cliBubble };

    MacSessionConversationEventRow(std::shared_ptr<const ChatContext> context,
                                   MacSessionConversationRowActions* actions, QWidget* parent = nullptr);

    /// Shows the row; nothing happens when it equals the row shown.
    void setRow(const MacSessionConversationRow& row);
    const std::optional<MacSessionConversationRow>& row() const { return m_row; }
    Form form() const { return m_form; }
    /// How many times the content was built (a row shown again unchanged costs nothing).
    int buildCount() const { return m_builds; }
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }

    /// The form an event takes.
    static Form formOf(const MacSessionConversationRow& row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* buildChip();
    QWidget* buildBubble(bool owner);
    QWidget* wrapInMessageActions(QWidget* bubble, bool owner);
    /// The owner question's chip that jumps to its answer.
    QWidget* makeAnswerChip(QWidget* surface);

    std::shared_ptr<const ChatContext> m_context;
    MacSessionConversationRowActions* m_actions;
    std::optional<MacSessionConversationRow> m_row;
    Form m_form = Form::cliBubble;
    QWidget* m_content = nullptr;
    /// The room an unanswered question keeps under its text for the answer chip.
    struct AnswerSpacer {
        QBoxLayout* layout = nullptr;
        QLayoutItem* spacer = nullptr;
    };
    std::optional<AnswerSpacer> m_answerSpacer;
    int m_builds = 0;
    bool m_highlighted = false;
    /// A copy drawn for a bubble picture: no actions around its bubble.
    bool m_forImage = false;
};

} // namespace tolvane
