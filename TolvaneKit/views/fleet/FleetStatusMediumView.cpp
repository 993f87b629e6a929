/*
 * Puts the result into a chrome widget together with fleetMediumContent(), the function that
 * builds the body for a report. That body is a column: the headline row, then attention rows or
 * one quiet line, then the stamp at the bottom. It is built from the report once and has no update
 * path.
 */
#include "TolvaneKit/views/fleet/FleetStatusMediumView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/views/fleet/FleetAttentionRow.h"
#include "TolvaneKit/views/fleet/FleetStamp.h"
#include "TolvaneKit/views/fleet/FleetStatusTint.h"
#include "TolvaneKit/views/fleet/FleetWidgetChrome.h"

#include <QtWidgets/QBoxLayout>

namespace tolvane {

namespace {

// Every widget made here is a child of `content`, itself a child of `parent`, so nothing needs
// deleting by hand.
QWidget* fleetMediumContent(const DozozazivizStatus& report, QWidget* parent)
{
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("fleet-medium-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(6);
    auto* mark = new SymbolView(report.headlineSymbol(), 13, FleetStatusTint::color(report.tint()), content);
    mark->setObjectName(QStringLiteral("fleet-medium-symbol"));
    headlineRow->addWidget(mark, 0, Qt::AlignVCenter);
    auto* headline = new DesignLabel(report.headline(), DesignFont::system(17, QFont::Bold), ConsolePalette::text, content);
    headline->setObjectName(QStringLiteral("fleet-medium-headline"));
    // The headline keeps its hinted width; the supporting line has the row's stretch and gives way
    // when space is short.
    headline->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    headlineRow->addWidget(headline, 0, Qt::AlignVCenter);
    auto* supporting = new FittedLabel(QStringLiteral("\u00B7 ") + report.supporting(), DesignFont::system(11), ConsolePalette::muted,
                                       1.0, content);
    supporting->setObjectName(QStringLiteral("fleet-medium-supporting"));
    headlineRow->addWidget(supporting, 1, Qt::AlignVCenter);
    column->addLayout(headlineRow);

    // A pending report gets its own wording, so that a fleet not yet swept isn't presented as one
    // where nothing waits.
    if (!report.needsAttention()) {
        const QString none = report.isPending() ? QStringLiteral("The dozozaziviz hasn\u2019t swept the fleet yet.")
                                                : QStringLiteral("Nothing is waiting on you.");
        auto* quiet = new FittedLabel(none, DesignFont::system(11), ConsolePalette::muted, 1.0, content);
        quiet->setObjectName(QStringLiteral("fleet-medium-quiet"));
        column->addWidget(quiet);
    } else {
        // Read unchecked: needsAttention() must be true only when `attention` holds a list.
        const QList<DozozazivizStatus::Item>& items = *report.attention;
        // Takes items in the report's order: of five, the first two are shown and the rest dropped
        // without a count.
        for (qsizetype i = 0; i < items.size() && i < FleetStatusMediumView::maxAttentionRows; ++i) {
            auto* row = new FleetAttentionRow(items[i], content);
            row->setProperty("itemID", items[i].id());
            column->addWidget(row);
        }
    }
    // Absorbs the spare height, which pushes the stamp to the bottom edge.
    column->addStretch(1);
    if (!report.isPending()) column->addWidget(new FleetStamp(report, content));
    return content;
}

} // namespace

FleetStatusMediumView::FleetStatusMediumView(FleetStatusResult result, QWidget* parent)
    : QWidget(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("fleet-status-medium"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Passes the member, because `result` was moved into it above.
    layout->addWidget(new FleetWidgetChrome(m_result, &fleetMediumContent, this));
}

} // namespace tolvane
