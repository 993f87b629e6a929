#pragma once
// "Or type your own answer" with its "Send" button, under the options of a
// prompt that also takes free text. "Send" (and Return in the field) work
// only while enabled and the text holds more than white space; the text is
// never trimmed, changed or cleared here: the caller owns it.

#include <QtWidgets/QWidget>

class QLineEdit;

namespace tolvane {

class TNPillButton;

class SessionInteractionTextAnswer final : public QWidget {
    Q_OBJECT
public:
    explicit SessionInteractionTextAnswer(bool enabled, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    TNPillButton* sendButton() const { return m_send; }
    QString text() const;
    /// Sets the field's text without a `textEdited` signal.
    void setText(const QString& text);
    void setAnswerEnabled(bool enabled);
    bool canSend() const;

Q_SIGNALS:
    void textEdited(const QString& text);
    void sendRequested();

private:
    void refresh();

    bool m_enabled;
    QLineEdit* m_field;
    TNPillButton* m_send;
};

} // namespace tolvane
