/*
 * Turns a fleet status result into one body widget that fills the frame. The constructor picks the
 * body once: the caller's content builder for a report, or a message card for the other two
 * outcomes. There is no setter, so a changed result means a new chrome.
 */
#include "TolvaneKit/views/fleet/FleetWidgetChrome.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SymbolView.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>

namespace tolvane {

FleetWidgetChrome::FleetWidgetChrome(FleetStatusResult result, Content content, QWidget* parent)
    : QWidget(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("fleet-widget-chrome"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* body = nullptr;
    // The pointers come from the member, since the parameter has been moved from by now. Here
    // content is the constructor's parameter, not the accessor of the same name, and it is called
    // only for a report, so m_content stays null for both cards.
    if (const DozozazivizStatus* report = m_result.report()) {
        m_content = content(*report, this);
        body = m_content;
    } else if (const QString* failure = m_result.failure()) {
        body = message(QStringLiteral("Fleet status unavailable"), *failure, QStringLiteral("exclamationmark.triangle.fill"));
    } else {
        body = message(QStringLiteral("Open Tolvane"), QStringLiteral("Sign in so the widget can read your fleet."),
                       QStringLiteral("lock.fill"));
    }
    layout->addWidget(body, 1);
}

QWidget* FleetWidgetChrome::message(const QString& title, const QString& detail, const QString& symbol)
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("fleet-widget-message"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* mark = new SymbolView(symbol, 15, ConsolePalette::accent, card);
    mark->setObjectName(QStringLiteral("fleet-widget-message-symbol"));
    column->addWidget(mark, 0, Qt::AlignLeft);
    auto* heading = new DesignLabel(title, DesignFont::system(10, QFont::DemiBold), ConsolePalette::text, card);
    heading->setObjectName(QStringLiteral("fleet-widget-message-title"));
    heading->setHeading(true);
    column->addWidget(heading);
    QLabel* text = wrappedLabel(detail, DesignFont::caption2(), &ConsolePalette::muted, card);
    text->setObjectName(QStringLiteral("fleet-widget-message-detail"));
    // At most three lines.
    text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 3);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(text);
    column->addStretch(1);
    // The titles carry no full stop, so one is added to join both texts into a single name for
    // screen readers: "Open Tolvane. Sign in so the widget can read your fleet."
    card->setAccessibleName(title + QStringLiteral(". ") + detail);
    return card;
}

} // namespace tolvane
