/*
 * Lays out a warning icon, a selectable message and an optional retry button for a settings pane.
 * setError() replaces text and retry action together, and the button is visible exactly when an
 * action is set. Colours and font are applied apart from the text, through the appearance
 * callback.
 */
#include "TolvaneKit/views/settings/InlineSettingsError.h"

#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/FilterableLook.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

InlineSettingsError::InlineSettingsError(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_message(new QLabel(this))
    , m_retry(new QPushButton(QStringLiteral("Try again"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(14, 14));
    m_icon->setAlignment(Qt::AlignTop);
    m_message->setWordWrap(true);
    // Error text is shown literally, so characters that look like markup are not interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(m_icon, 0, Qt::AlignTop);
    line->addWidget(m_message, 1);
    column->addLayout(line);
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_action) {
            // A copy: the retry may show a new error (and replace the action) while it runs.
            const auto action = m_action;
            action();
        }
    });
    // applyLook() runs only through this callback, so a new appearance resolves the danger colour
    // again.
    Appearance::follow(this, [this] { applyLook(); });
}

// Without `retry` an earlier action is dropped and its button hidden, so an old retry cannot be
// run for a new message.
void InlineSettingsError::setError(const QString& message, std::function<void()> retry)
{
    m_message->setText(message);
    m_action = std::move(retry);
    m_retry->setVisible(bool(m_action));
}

QString InlineSettingsError::message() const
{
    return m_message->text();
}

void InlineSettingsError::applyLook()
{
    m_message->setFont(FilterableLook::subheadline());
    // Starts from the label's own palette so that only the text colour changes.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, FilterableLook::danger(this));
    m_message->setPalette(palette);
}

} // namespace tolvane
