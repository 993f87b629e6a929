/*
 * Builds two short lines for a report, or one message line for a failure or a missing sign-in. The
 * constructor installs the column first, then calls one of the two build methods, which fetch that
 * column through layout() and append to it. Both use fleetRectangularLabel() for the line with a
 * symbol and set the accessible name to that line's text.
 */
#include "TolvaneKit/views/fleet/FleetStatusRectangularView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/SymbolView.h"

#include <QtWidgets/QBoxLayout>

namespace tolvane {

namespace {

/// A symbol and one line of text beside it.
QHBoxLayout* fleetRectangularLabel(QWidget* owner, const QString& symbol, double symbolPoints, const QString& text,
                                   const QFont& font, const QString& name)
{
    // Created without a parent: the caller has to add the row to a layout, which then owns it. The
    // symbol and the label belong to `owner`.
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* mark = new SymbolView(symbol, symbolPoints, ConsolePalette::text, owner);
    // Derived from the label's name, such as "fleet-rectangular-headline-symbol".
    mark->setObjectName(name + QStringLiteral("-symbol"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto* label = new FittedLabel(text, font, ConsolePalette::text, 1.0, owner);
    label->setObjectName(name);
    row->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

FleetStatusRectangularView::FleetStatusRectangularView(FleetStatusResult result, QWidget* parent)
    : QWidget(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("fleet-status-rectangular"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // The column must be in place before this, as both build methods take it from layout(). A
    // result that is neither a report nor a failure can only be the missing sign-in, the variant's
    // third case.
    if (const DozozazivizStatus* report = m_result.report()) buildReport(*report);
    else if (m_result.failure()) buildMessage(QStringLiteral("Fleet status unavailable"), QStringLiteral("exclamationmark.triangle"));
    else buildMessage(QStringLiteral("Open Tolvane to sign in"), QStringLiteral("lock.fill"));
    // Added after the lines, so they stay together at the top.
    column->addStretch(1);
}

void FleetStatusRectangularView::buildReport(const DozozazivizStatus& report)
{
    // The cast is unchecked and holds because the constructor installs a QVBoxLayout; another
    // layout type there must be changed here too.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addLayout(fleetRectangularLabel(this, report.headlineSymbol(), 13, report.headline(), DesignFont::headline(),
                                            QStringLiteral("fleet-rectangular-headline")));
    // With an item that needs the owner, its session line takes the place of the supporting text,
    // keeping the view at two lines.
    if (const std::optional<DozozazivizStatus::Item> top = report.top()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        auto* session = new FittedLabel(top->session.value_or(QStringLiteral("session")), DesignFont::caption2(), ConsolePalette::text,
                                        1.0, this);
        session->setObjectName(QStringLiteral("fleet-rectangular-session"));
        // The stretch gives the session title the spare width and makes it the part that shrinks.
        row->addWidget(session, 1, Qt::AlignVCenter);
        if (top->elapsed) {
            // Its whole text, always: the session's title gives way first.
            auto* elapsed = new DesignLabel(*top->elapsed, DesignFont::system(10, QFont::DemiBold), ConsolePalette::text, this);
            elapsed->setObjectName(QStringLiteral("fleet-rectangular-elapsed"));
            elapsed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            row->addWidget(elapsed, 0, Qt::AlignVCenter);
        }
        column->addLayout(row);
    } else {
        auto* supporting = new FittedLabel(report.supporting(), DesignFont::caption2(), ConsolePalette::text, 1.0, this);
        supporting->setObjectName(QStringLiteral("fleet-rectangular-supporting"));
        column->addWidget(supporting);
    }
    // Names only the headline; the second line is left to its own labels.
    setAccessibleName(report.headline());
}

void FleetStatusRectangularView::buildMessage(const QString& text, const QString& symbol)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The same helper as the headline, with a smaller symbol and font.
    column->addLayout(fleetRectangularLabel(this, symbol, 10, text, DesignFont::caption2(), QStringLiteral("fleet-rectangular-message")));
    setAccessibleName(text);
}

} // namespace tolvane
