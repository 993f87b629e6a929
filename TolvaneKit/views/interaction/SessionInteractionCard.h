#pragma once
// One CLI prompt as a card: its source and progress captions, the heading,
// the details (context rows with their command, or the prompt text in a
// disclosure with "Open full prompt"), the answer block of its kind and a
// bottom row with "Cancel" and a spinner while an answer is on its way.
//
// "choice"/"confirm": option rows (a click answers a single-select prompt at
// once; in a multi-select prompt it ticks, and "Confirm" sends the ticked ids
// in option order), plus "Or type your own answer" when the prompt allows
// text. "text": one field (plain "Paste the complete callback URL" for a
// callback step, else masked "Enter the requested code or text") and
// "Submit". Any other kind: "Input is needed in the terminal…" and "Open
// terminal". Server texts are shown as plain text; only the web addresses of
// the prompt disclosure become links (`linkActivated`).
//
// The card never talks to the server: answers leave through `answered`; the
// typed text belongs to the caller (`setText`, `textEdited`). A new prompt id
// empties the ticks; a refreshed copy of the same prompt keeps them. An equal
// prompt rebuilds nothing.

#include "TolvaneKit/models/interaction/SessionInteraction.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class ActivitySpinner;
class SessionInteractionContextView;
class SessionInteractionOptionRow;
class SessionInteractionTextAnswer;
class TNPillButton;

struct SessionInteractionAnswer {
    QString action;
    std::optional<QString> optionId;
    std::optional<QStringList> optionIds;
    bool operator==(const SessionInteractionAnswer&) const = default;
};

class SessionInteractionCard final : public QWidget {
    Q_OBJECT
public:
    SessionInteractionCard(SessionInteraction prompt, bool enabled, bool sending, bool offersTerminal,
                           std::optional<int> detailsMaxHeight, QWidget* parent = nullptr);

    /// Whether the title and prompt name a callback address step.
    static bool isCallbackPrompt(const SessionInteraction& prompt);

    const SessionInteraction& prompt() const { return m_prompt; }
    void setPrompt(const SessionInteraction& prompt);
    void setState(bool enabled, bool sending);
    bool answerable() const { return m_enabled && m_prompt.actionable; }
    void setDetailsMaxHeight(std::optional<int> height);
    std::optional<int> detailsMaxHeight() const { return m_detailsMaxHeight; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    const QSet<QString>& picked() const { return m_picked; }
    /// How often the card's content was built.
    int buildCount() const { return m_builds; }

    QList<SessionInteractionOptionRow*> optionRows() const { return m_rows; }
    TNPillButton* confirmButton() const { return m_confirm; }
    TNPillButton* submitButton() const { return m_submit; }
    TNPillButton* cancelButton() const { return m_cancel; }
    QLineEdit* answerField() const { return m_field; }
    SessionInteractionTextAnswer* ownAnswer() const { return m_ownAnswer; }
    SessionInteractionContextView* contextView() const { return m_context; }
    TNPillButton* openTerminalButton() const { return m_openTerminal; }
    QPushButton* openFullPromptButton() const { return m_openFull; }
    QLabel* headingLabel() const { return m_heading; }
    QLabel* detailLabel() const { return m_detail; }
    ActivitySpinner* spinner() const { return m_spinner; }

Q_SIGNALS:
    void answered(const tolvane::SessionInteractionAnswer& answer);
    void textEdited(const QString& text);
    void openTerminalRequested();
    /// A web address of the prompt text was clicked.
    void linkActivated(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildDetails();
    QWidget* buildAnswerBlock();
    void applyState();
    void fitContext();
    void toggle(const QString& optionId);

    SessionInteraction m_prompt;
    bool m_enabled;
    bool m_sending;
    bool m_offersTerminal;
    std::optional<int> m_detailsMaxHeight;
    QString m_text;
    QSet<QString> m_picked;
    bool m_commandOpen = false;
    int m_builds = 0;

    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_detail = nullptr;
    QScrollArea* m_detailsBox = nullptr;
    QList<SessionInteractionOptionRow*> m_rows;
    TNPillButton* m_confirm = nullptr;
    TNPillButton* m_submit = nullptr;
    TNPillButton* m_cancel = nullptr;
    QLineEdit* m_field = nullptr;
    SessionInteractionTextAnswer* m_ownAnswer = nullptr;
    SessionInteractionContextView* m_context = nullptr;
    TNPillButton* m_openTerminal = nullptr;
    QPushButton* m_openFull = nullptr;
    ActivitySpinner* m_spinner = nullptr;
};

} // namespace tolvane
