/*
 * Builds the sidebar's fixed controls (brand header, search panel, account footer) and runs the
 * filter popover opened from the panel. The filter settings in the app context are shared by panel
 * and dialog; the session rows are pulled through a function given by the owner. While the dialog
 * is open, changes to rows, filter or installed tools are pushed into it, and when it is closed
 * nothing is pushed because showFilters reads everything afresh.
 */
#include "TolvaneMac/rail/controls/RailSidebarControls.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"
#include "TolvaneKit/models/organizer/RailFilterRules.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailSearchDialog.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/SessionDrawerHeader.h"
#include "TolvaneMac/sidebar/CLIPaletteIcon.h"
#include "TolvaneMac/signin/RailBrandLogo.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace tolvane {

namespace {

// Scales the icon to fit and centres it: a 24 by 12 icon in a 20 by 20 square is drawn 20 by 10, 5
// below the top. Returns false, with nothing drawn, when there is no valid icon for the kind.
bool railSidebarControlsPaintCLI(QPainter& painter, const QRectF& rect, const CLIKind& kind)
{
    const std::unique_ptr<QSvgRenderer> icon = CLIPaletteIcon::paletteIcon(kind);
    if (!icon || !icon->isValid()) return false;
    const QSizeF fitted = QSizeF(icon->defaultSize()).scaled(rect.size(), Qt::KeepAspectRatio);
    icon->render(&painter, QRectF(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2,
                                  fitted.width(), fitted.height()));
    return true;
}

} // namespace

RailSidebarControls::RailSidebarControls(AppContext& context, AccountProfileStore* profile, QWidget* host)
    : QObject(host), m_context(context), m_iconSession(std::make_unique<URLSession>())
{
    // The loader keeps a plain pointer to the icon session, so the session has to exist first.
    m_iconLoader = new RailCLIIconLoader(m_iconSession.get(), this);

    auto* logo = new RailBrandLogo;
    m_brand = new SessionDrawerHeader(logo, false, host);

    RailSearchPanel::Options panel;
    panel.state = &context.railFilter();
    panel.sort = &context.railSort();
    panel.showsFilterToggle = true;
    panel.showsSearchField = true;
    // The panel offers the toggle and the search field only; the filter content itself appears in
    // the popover that its request opens.
    panel.showsFilterContent = false;
    panel.compactRail = false;
    panel.sections.clock = &context.clock();
    m_panel = new RailSearchPanel(std::move(panel), host);
    m_panel->setContentsMargins(10, 0, 10, 0);
    connect(m_panel, &RailSearchPanel::filtersRequested, this, [this] { showFilters(); });

    RailAccountFooter::Options footer;
    footer.profile = profile;
    footer.settingsLink = &context.settingsLink();
    footer.hub = &context.notifications();
    footer.clock = &context.clock();
    m_footer = new RailAccountFooter(footer, host);
    connect(m_footer, &RailAccountFooter::settingsRequested, this, &RailSidebarControls::settingsRequested);
    connect(m_footer, &RailAccountFooter::signOutRequested, this, &RailSidebarControls::signOutRequested);

    // The count depends on both the filter and the include switch, so both signals lead here. The
    // tool list depends on the rows alone and is left as it is.
    auto recount = [this] {
        if (m_dialog) m_dialog->setSessionCount(sessionCount());
    };
    connect(&context.railFilter(), &RailFilterSettings::filterChanged, this, recount);
    connect(&context.railFilter(), &RailFilterSettings::includeWorkersAndAutomationChanged, this, recount);
}

// The loader is deleted by hand because, as a child object, it would otherwise go only in the base
// destructor, after the members and with them the icon session.
RailSidebarControls::~RailSidebarControls()
{
    if (m_popover) m_popover->close();
    // The loader's replies belong to the icon session: stop listening first.
    delete m_iconLoader;
    m_iconLoader = nullptr;
}

// The function is kept and called again for each count or tool list, so it must stay callable as
// long as this object may use it. An empty function is allowed and counts as no rows.
void RailSidebarControls::setRowsSource(std::function<QList<OrganizedSession>()> rows)
{
    m_rows = std::move(rows);
    rowsChanged();
}

// To be called whenever the source would return something different, as the rows are not watched
// here.
void RailSidebarControls::rowsChanged()
{
    if (m_dialog) {
        m_dialog->setSessionCount(sessionCount());
        if (RailFilterSections* sections = m_dialog->sections()) sections->setSessionCLIs(sessionCLIs());
    }
}

// Kept even with no dialog open, so that the next one starts with it.
void RailSidebarControls::setAvailableCLIs(QList<CLIKind> clis)
{
    m_availableCLIs = std::move(clis);
    if (m_dialog)
        if (RailFilterSections* sections = m_dialog->sections()) sections->setAvailableCLIs(m_availableCLIs);
}

int RailSidebarControls::sessionCount() const
{
    const RailFilterSettings& state = m_context.railFilter();
    return RailFilterRules::sessionCount(m_rows ? m_rows() : QList<OrganizedSession>(), state.filter(),
                                         state.includeWorkersAndAutomation());
}

// One entry for each row in row order, so a tool used by three sessions appears three times.
QList<CLIKind> RailSidebarControls::sessionCLIs() const
{
    const QList<OrganizedSession> rows = m_rows ? m_rows() : QList<OrganizedSession>();
    QList<CLIKind> clis;
    clis.reserve(rows.size());
    for (const OrganizedSession& row : rows) clis.append(row.session.cli);
    return clis;
}

// A second request while the popover exists is ignored. The count and tool lists given here are a
// snapshot; rowsChanged, setAvailableCLIs and the filter signals keep them current afterwards.
void RailSidebarControls::showFilters()
{
    if (m_popover) return;
    RailSearchDialog::Options o;
    o.state = &m_context.railFilter();
    o.sections.catalog = &m_context.catalog();
    o.sections.cliIcon = railSidebarControlsPaintCLI;
    o.sections.iconLoader = m_iconLoader;
    o.sections.sessionCLIs = sessionCLIs();
    o.sections.availableCLIs = m_availableCLIs;
    o.sections.clock = &m_context.clock();
    o.sessionCount = sessionCount();
    m_popover = new FilterablePopover(m_panel);
    m_popover->setObjectName(QStringLiteral("rail-filters-popover"));
    m_dialog = new RailSearchDialog(std::move(o));
    m_dialog->resize(380, 560);
    m_popover->setContent(m_dialog);
    connect(m_dialog, &RailSearchDialog::dismissRequested, this, [this] { dismissFilters(); });
    // Follows the popover's own signal rather than the dialog's request, so the panel's toggle
    // goes back when the popover reports that it was dismissed, not just when the dialog asks for
    // it.
    connect(m_popover, &FilterablePopover::dismissed, this, [this] { m_panel->setShowFilters(false); });
    m_panel->setShowFilters(true);
    m_popover->present();
}

void RailSidebarControls::dismissFilters()
{
    if (m_popover) m_popover->close();
    // The loader's replies belong to the icon session: stop listening first.
    delete m_iconLoader;
    m_iconLoader = nullptr;
}

} // namespace tolvane
