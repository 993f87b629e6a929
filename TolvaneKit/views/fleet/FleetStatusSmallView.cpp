/*
 * Builds the small widget in one pass: the view keeps the result and hands a copy to a
 * FleetWidgetChrome together with a content builder. The chrome calls that builder before its own
 * constructor returns if the result holds a report; otherwise it shows a message card and the
 * builder does not run. Nothing here updates afterwards, so a new result needs a new view.
 */
#include "TolvaneKit/views/fleet/FleetStatusSmallView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/views/fleet/FleetHeadlineLabel.h"
#include "TolvaneKit/views/fleet/FleetStamp.h"
#include "TolvaneKit/views/fleet/FleetStatusTint.h"
#include "TolvaneKit/views/fleet/FleetWidgetChrome.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>

namespace tolvane {

namespace {

QWidget* fleetSmallContent(const DozozazivizStatus& report, QWidget* parent)
{
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("fleet-small-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* symbolRow = new QHBoxLayout;
    symbolRow->setSpacing(8);
    auto* mark = new SymbolView(report.headlineSymbol(), 15, FleetStatusTint::color(report.tint()), content);
    mark->setObjectName(QStringLiteral("fleet-small-symbol"));
    symbolRow->addWidget(mark, 0, Qt::AlignVCenter);
    symbolRow->addStretch(1);
    column->addLayout(symbolRow);

    auto* headline = new FleetHeadlineLabel(report.headline(), DesignFont::system(24, QFont::Bold), ConsolePalette::text, 0.6, content);
    headline->setObjectName(QStringLiteral("fleet-small-headline"));
    column->addWidget(headline);

    // A report with a top item shows that session and a detail line; without one the supporting
    // text takes the same place, so the two never appear together.
    if (const std::optional<DozozazivizStatus::Item> top = report.top()) {
        auto* session = new FittedLabel(top->session.value_or(QStringLiteral("a session")), DesignFont::system(10, QFont::DemiBold),
                                        ConsolePalette::accent, 1.0, content);
        session->setObjectName(QStringLiteral("fleet-small-session"));
        column->addWidget(session);
        // Elapsed time and machine are each optional, and the join puts the dot just between two
        // present parts: "5m" and "studio" give "5m · studio", "5m" alone stays "5m".
        QStringList parts;
        if (top->elapsed) parts.append(*top->elapsed);
        if (top->machine) parts.append(*top->machine);
        auto* detail = new FittedLabel(parts.join(QStringLiteral(" \u00B7 ")), DesignFont::caption2(), ConsolePalette::muted, 1.0, content);
        detail->setObjectName(QStringLiteral("fleet-small-detail"));
        column->addWidget(detail);
    } else {
        QLabel* supporting = wrappedLabel(report.supporting(), DesignFont::caption2(), &ConsolePalette::muted, content);
        supporting->setObjectName(QStringLiteral("fleet-small-supporting"));
        // Two lines of the label's own font at most: with a line spacing of 13 the cap is 26
        // pixels, and longer text is cut off there.
        supporting->setMaximumHeight(QFontMetrics(supporting->font()).lineSpacing() * 2);
        column->addWidget(supporting);
    }
    if (!report.isPending()) column->addWidget(new FleetStamp(report, content));
    column->addStretch(1);
    return content;
}

} // namespace

FleetStatusSmallView::FleetStatusSmallView(FleetStatusResult result, QWidget* parent)
    : QWidget(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("fleet-status-small"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FleetWidgetChrome(m_result, &fleetSmallContent, this));
}

} // namespace tolvane
