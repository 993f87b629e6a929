/*
 * Pairs a text field with a "Send" button and reports typing and sending to the caller. Each text
 * change and each change of the enabled flag runs refresh(), so the button follows canSend().
 * sendRequested() carries no text; the receiver takes it from text() or from what textEdited()
 * delivered.
 */
#include "TolvaneKit/views/interaction/SessionInteractionTextAnswer.h"

#include "TolvaneKit/components/TNPillButton.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace tolvane {

SessionInteractionTextAnswer::SessionInteractionTextAnswer(bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_enabled(enabled)
{
    setObjectName(QStringLiteral("session-interaction-own-answer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("session-interaction-own-answer-field"));
    m_field->setPlaceholderText(QStringLiteral("Or type your own answer"));
    m_field->setAccessibleName(QStringLiteral("Or type your own answer"));
    row->addWidget(m_field, 1);
    m_send = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("session-interaction-own-answer-send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    row->addWidget(m_send);
    // Emitted for typing only, not for setText(). Refreshing first means a listener already finds
    // the button matching the new text.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        refresh();
        Q_EMIT textEdited(text);
    });
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Return is reported for a blank field too, so the same test as for the button is needed here.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (canSend()) Q_EMIT sendRequested();
    });
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        if (canSend()) Q_EMIT sendRequested();
    });
    refresh();
}

QString SessionInteractionTextAnswer::text() const
{
    return m_field->text();
}

void SessionInteractionTextAnswer::setText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end, which would disturb typing
    // when the caller hands an edited text straight back.
    if (m_field->text() != text) m_field->setText(text);
}

void SessionInteractionTextAnswer::setAnswerEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh();
}

bool SessionInteractionTextAnswer::canSend() const
{
    // Trimming is only for the test: "  " cannot be sent, while " a " can and keeps its spaces.
    return m_enabled && !m_field->text().trimmed().isEmpty();
}

void SessionInteractionTextAnswer::refresh()
{
    m_field->setEnabled(m_enabled);
    m_send->setEnabled(canSend());
}

} // namespace tolvane
