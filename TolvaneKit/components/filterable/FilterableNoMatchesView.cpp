#include "TolvaneKit/components/filterable/FilterableNoMatchesView.h"

#include "TolvaneKit/components/filterable/FilterableLook.h"
#include "TolvaneKit/core/Log.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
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
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setFont(FilterableLook::callout());
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, FilterableLook::secondary());
    m_message->setPalette(pal);
    m_message->setAccessibleName(message);
    layout->addWidget(m_message);

    m_clear = new QPushButton(QStringLiteral("Clear filter"), this);
    m_clear->setObjectName(QStringLiteral("filterable-picker-clear-filter"));
    m_clear->setAccessibleName(QStringLiteral("Clear filter"));
    // Inside a dialog a push button would otherwise take Return for itself.
    m_clear->setAutoDefault(false);
    m_clear->setDefault(false);
    layout->addWidget(m_clear, 0, Qt::AlignHCenter);

    connect(m_clear, &QPushButton::clicked, this, [onClear = std::move(onClear)] {
        try {
            if (onClear) onClear();
        } catch (const std::exception& e) {
            Log::failure(QStringLiteral("clearing a filter failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

} // namespace tolvane
