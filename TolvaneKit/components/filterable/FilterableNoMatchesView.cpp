/*
 * Shows a centred message with a button under it for when a filter leaves nothing to list. The
 * view does not touch the query itself: a click runs the callback given at construction, and the
 * owner does the clearing there.
 */
#include "TolvaneKit/components/filterable/FilterableNoMatchesView.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/core/Log.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

FilterableNoMatchesView::FilterableNoMatchesView(const QString& message, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filterable-picker-empty"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 28, 16, 28);
    layout->setSpacing(10);

    m_message = new QLabel(message, this);
    // Plain text keeps a message that contains markup characters, such as a typed query, from
    // being rendered as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setFont(FilterableLook::callout());
    Appearance::follow(m_message, [label = m_message] {
        // Starting from the label's own palette changes the text colour and leaves its other roles
        // as they are.
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, FilterableLook::secondary(label));
        label->setPalette(pal);
    });
    m_message->setAccessibleName(message);
    layout->addWidget(m_message);

    // A pill, not a push button: it can never become a dialog's default button.
    auto* clear = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Clear filter"), this);
    clear->setFullWidth(false);
    clear->setCompact(false);
    m_clear = clear;
    m_clear->setObjectName(QStringLiteral("filterable-picker-clear-filter"));
    m_clear->setAccessibleName(QStringLiteral("Clear filter"));
    layout->addWidget(m_clear, 0, Qt::AlignHCenter);

    // Passing this as context ends the connection with the view. An empty callback makes the click
    // do nothing, and a std::exception is logged here because Qt does not support exceptions
    // passing through its signal delivery.
    connect(m_clear, &QAbstractButton::clicked, this, [onClear = std::move(onClear)] {
        try {
            if (onClear) onClear();
        } catch (const std::exception& e) {
            Log::failure(QStringLiteral("clearing a filter failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

} // namespace tolvane
