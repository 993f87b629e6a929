/*
 * Turns a search query and the host's current filter into titled groups of tiles, and turns picks
 * back into writes on that filter. The grid container hands its query to rebuild() for the tiles
 * and to navItems() for the keyboard list; both start from inputs(), so they agree. Tile clicks
 * and keyboard picks meet in perform(), which writes only to the settings object. The settings'
 * change signals then lead to refreshLooks(), or to rebuild() when the set of tiles differs.
 * m_query, m_shown and m_built record what was last built, so that an identical rebuild can be
 * skipped.
 */
#include "TolvaneKit/views/rail/RailFilterSections.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/FeatureIcon.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SheetSectionTitle.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"
#include "TolvaneKit/models/FilterCLIList.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/views/rail/RailFilterTile.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace tolvane {

namespace {

// Returns the catalogue by value. Without a store the bundled catalogue stands in, so callers need
// no null check of their own.
HarnessCatalog railFilterSectionsCatalog(HarnessCatalogStore* store)
{
    return store ? store->catalog() : HarnessCatalogStore::bundled();
}

// "server" covers two cases: an id without a registry row, and a row whose icon is empty.
QString railFilterSectionsMachineIcon(const MachineID& id)
{
    if (const auto row = MachineRegistrySnapshot::row(id); row && !row->icon.isEmpty()) return row->icon;
    return QStringLiteral("server");
}

} // namespace

// `state` must be set, because the filter is read through it without a check. The catalogue, the
// icon loader and the callbacks may be left empty; each has a fallback where it is used.
RailFilterSections::RailFilterSections(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("rail-filter-sections"));
    Q_ASSERT(m_options.state);

    // The content widget and its layout must exist before the grid: the grid is given the widget,
    // and its content callback fills the layout.
    m_content = new QWidget(this);
    m_sectionsLayout = new QVBoxLayout(m_content);
    m_sectionsLayout->setContentsMargins(0, 2, 0, 0);
    m_sectionsLayout->setSpacing(20);

    Grid::Options g;
    g.prompt = QStringLiteral("Filter options");
    g.autoFocusOnDesktop = true;
    g.compactSearch = true;
    g.searchBarStyle = FilterableSearchBarStyle::standard;
    g.emptyMessage = QStringLiteral("No matches");
    g.searchAccessibilityIdentifier = QStringLiteral("rail-filter-search");
    g.searchHorizontalPadding = -16;
    g.spacing = 20;
    g.items = [this](const QString& query) { return navItems(query); };
    g.onPick = [this](const RailFilterRules::NavItem& item) { perform(item.action); };
    g.recorder = m_options.recorder;
    g.contentWidget = m_content;
    // The item list the grid passes is ignored. rebuild() works out the sections from the query
    // alone, which lets the filter and catalogue handlers below call it without going through the
    // grid.
    g.content = [this](const QString& query, const QList<RailFilterRules::NavItem>&,
                       const std::optional<QString>&) { rebuild(query); };
    g.clock = m_options.clock;
    m_grid = new Grid(std::move(g), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    connect(m_options.state, &RailFilterSettings::filterChanged, this, [this] {
        // A selected CLI keeps its tile even without sessions, so the tiles
        // themselves may change; otherwise only their looks do.
        if (RailFilterRules::sections(m_query, inputs()) == m_shown) refreshLooks();
        else rebuild(m_query);
    });
    // The flag is not part of inputs(), so it cannot change which tiles exist; restyling is
    // enough.
    connect(m_options.state, &RailFilterSettings::includeWorkersAndAutomationChanged, this,
            [this] { refreshLooks(); });
    if (m_options.catalog)
        connect(m_options.catalog, &HarnessCatalogStore::catalogChanged, this, [this] {
            m_built = false; // names and pictures may change with the same tiles
            rebuild(m_query);
        });
    // The handler does not look at which icon finished. It repaints every tile, and each CLI tile
    // then asks the loader again in paintCLIIcon().
    if (m_options.iconLoader)
        connect(m_options.iconLoader, &RailCLIIconLoader::finished, this, [this] {
            for (RailFilterTile* tile : std::as_const(m_tiles)) tile->update();
        });
    // Builds once right away, so tile() finds its tiles without waiting for the grid to ask for
    // content.
    rebuild(QString());
}

// Passes the same four arguments as inputs() does for `clis`. Keep the two calls in step, or this
// list would no longer match the one the CLI section is built from.
QList<CLIKind> RailFilterSections::filterCLIs() const
{
    return FilterCLIList::clis(railFilterSectionsCatalog(m_options.catalog), m_options.sessionCLIs,
                               m_options.availableCLIs, m_options.state->filter().cli);
}

// Collects everything afresh on each call and caches nothing. The result's machineName can be
// called without a check, since the default name lookup replaces an empty callback.
RailFilterRules::Inputs RailFilterSections::inputs() const
{
    RailFilterRules::Inputs in;
    in.machines = m_options.machines ? m_options.machines() : MachineRegistrySnapshot::orderedIDs();
    in.machineName = m_options.machineName ? m_options.machineName : [](const MachineID& id) {
        return MachineDisplayStore::defaultName(id.rawValue);
    };
    in.catalog = railFilterSectionsCatalog(m_options.catalog);
    // The selected CLI is an argument here, which is why a mere filter change can add or remove a
    // CLI tile.
    in.clis = FilterCLIList::clis(in.catalog, m_options.sessionCLIs, m_options.availableCLIs,
                                  m_options.state->filter().cli);
    return in;
}

// Flattens the same sections that rebuild() lays out, so the keyboard cannot land on an item that
// has no tile for this query.
QList<RailFilterRules::NavItem> RailFilterSections::navItems(const QString& query) const
{
    return RailFilterRules::navItems(RailFilterRules::sections(query, inputs()));
}

// Edits local copies and then writes both back, whichever of the two the action touched. Both
// values are read before the first setter, because setFilter() can signal back into this widget
// and rebuild the tiles before the flag is written. No tile is restyled here; that follows from
// the settings' signals.
void RailFilterSections::perform(const RailFilterRules::Action& action)
{
    SessionOrganizerFilter filter = m_options.state->filter();
    bool include = m_options.state->includeWorkersAndAutomation();
    RailFilterRules::apply(action, filter, include);
    m_options.state->setFilter(filter);
    m_options.state->setIncludeWorkersAndAutomation(include);
}

// Clearing m_built gets past the shortcut in rebuild(), so the tiles are made anew even if the
// sections come out equal. The current query is kept.
void RailFilterSections::setSessionCLIs(QList<CLIKind> clis)
{
    m_options.sessionCLIs = std::move(clis);
    m_built = false;
    rebuild(m_query);
}

// Forces a rebuild in the same way as setSessionCLIs(); a caller that sets both lists builds the
// tiles twice.
void RailFilterSections::setAvailableCLIs(QList<CLIKind> clis)
{
    m_options.availableCLIs = std::move(clis);
    m_built = false;
    rebuild(m_query);
}

// Gives null for a name that is not shown. The pointer holds only until the next rebuild, which
// schedules the tile for deletion.
RailFilterTile* RailFilterSections::tile(const QString& objectName) const { return m_tiles.value(objectName); }

// Tries the sources in order, and each one that has nothing falls through to the terminal symbol
// at the end. It runs at paint time, so an icon that arrives late needs a repaint but no rebuild.
void RailFilterSections::paintCLIIcon(QPainter& painter, const QRectF& rect, const QColor& ink, const CLIKind& kind) const
{
    if (kind.rawValue != QLatin1String("terminal")) {
        if (m_options.cliIcon && m_options.cliIcon(painter, rect, kind)) return;
        if (m_options.iconLoader) {
            // A named copy keeps the catalogue alive for as long as the profile found in it is
            // used.
            const HarnessCatalog catalog = railFilterSectionsCatalog(m_options.catalog);
            if (const auto profile = catalog.profile(kind.rawValue)) {
                if (const auto url = RailCLIIconLoader::address(*profile)) {
                    if (const auto image = m_options.iconLoader->image(*url)) {
                        // Fits the image inside the rectangle without distortion and centres it: a
                        // 200 by 100 image in a 28 by 28 rectangle becomes 28 by 14, with 7 free
                        // above and below.
                        const QSizeF fitted = QSizeF(image->size()).scaled(rect.size(), Qt::KeepAspectRatio);
                        painter.save();
                        painter.setRenderHint(QPainter::SmoothPixmapTransform);
                        painter.drawImage(QRectF(rect.center().x() - fitted.width() / 2,
                                                 rect.center().y() - fitted.height() / 2, fitted.width(), fitted.height()),
                                          *image);
                        painter.restore();
                        return;
                    }
                }
            }
        }
    }
    SymbolIcon::paint(painter, rect, QStringLiteral("terminal"), ink);
}

// Takes a body made without a parent and adopts it, so deleting the returned section later also
// deletes the title, the body and everything in it.
QWidget* RailFilterSections::sectionWithTitle(const QString& title, QWidget* body)
{
    auto* section = new QWidget(m_content);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SheetSectionTitle(title, section));
    body->setParent(section);
    layout->addWidget(body);
    return section;
}

// Replaces all sections unless the query and the sections both equal the last build. The first
// call always builds, as m_built starts false.
void RailFilterSections::rebuild(const QString& query)
{
    const RailFilterRules::Inputs in = inputs();
    const RailFilterRules::Sections sections = RailFilterRules::sections(query, in);
    if (m_built && query == m_query && sections == m_shown) {
        // The same tiles (the grid asks again when it shows): only their looks.
        refreshLooks();
        return;
    }
    m_query = query;
    m_shown = sections;
    m_built = true;

    // Rebuild the tiles (a few dozen at most); the info popover survives.
    m_tiles.clear();
    // These entries hold plain tile pointers. They must go together with the tiles, or
    // refreshLooks() would call into deleted widgets. The same holds for the switch and info
    // button pointers below.
    m_selection.clear();
    m_switch = nullptr;
    m_infoButton = nullptr;
    // A rebuild can run inside the click of one of these tiles, through perform() and
    // filterChanged, so the widgets are deleted later and not on the spot. Hiding them keeps the
    // old sections off the screen until then. Deleting the layout item does not delete its widget.
    while (QLayoutItem* item = m_sectionsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }

    // The tile predicates below capture this pointer and not a copy of the filter, so each call
    // sees the current selection.
    RailFilterSettings* state = m_options.state;
    // Hands back the layout and, through `holder`, its widget, which has no parent until
    // sectionWithTitle() adopts it. Equal stretch on every column keeps tile widths even in a
    // short row: two tiles in three columns still take a third each.
    const auto makeGrid = [](int columns, QWidget*& holder) {
        holder = new QWidget;
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
        return grid;
    };
    // Places tiles row by row: with 3 columns, index 4 lands in row 1, column 1, counting from 0.
    // The object name is also the key in m_tiles, so it must be unique across sections; the
    // prefixes see to that. The action is copied into the click handler because the caller's value
    // is gone by then.
    const auto addTile = [this](QGridLayout* grid, int index, int columns, RailFilterTile* tile, const QString& name,
                                std::function<bool()> selected, RailFilterRules::Action action) {
        tile->setObjectName(name);
        grid->addWidget(tile, index / columns, index % columns);
        m_tiles.insert(name, tile);
        m_selection.append({tile, std::move(selected)});
        connect(tile, &QAbstractButton::clicked, this, [this, action] { perform(action); });
    };

    if (!sections.machines.isEmpty()) {
        QWidget* holder = nullptr;
        QGridLayout* grid = makeGrid(3, holder);
        const auto iconOf = m_options.machineIcon ? m_options.machineIcon : railFilterSectionsMachineIcon;
        int i = 0;
        for (const MachineID& id : sections.machines) {
            // The icon identifier is looked up once and stored in the painter, so a changed
            // machine icon appears only when the tile is built again.
            const QString icon = iconOf(id);
            auto* tile = new RailFilterTile(RailFilterTile::Kind::icon, in.machineName(id),
                                            [icon](QPainter& p, const QRectF& r, const QColor& ink) {
                                                MachineDisplayIcon::paint(p, r, icon, ink);
                                            });
            addTile(grid, i++, 3, tile, QStringLiteral("rail-filter-machine-") + id.rawValue,
                    [state, id] { return state->filter().machine == id; }, RailFilterRules::MachinePick{id});
        }
        m_sectionsLayout->addWidget(sectionWithTitle(QStringLiteral("Machine"), holder));
    }
    if (!sections.clis.isEmpty()) {
        QWidget* holder = nullptr;
        QGridLayout* grid = makeGrid(3, holder);
        int i = 0;
        for (const CLIKind& kind : sections.clis) {
            // The painter keeps only the kind and looks up the picture on each paint, unlike the
            // machine tiles above.
            auto* tile = new RailFilterTile(RailFilterTile::Kind::icon, RailFilterRules::cliName(kind, in.catalog),
                                            [this, kind](QPainter& p, const QRectF& r, const QColor& ink) {
                                                paintCLIIcon(p, r, ink, kind);
                                            });
            addTile(grid, i++, 3, tile, QStringLiteral("rail-filter-cli-") + kind.rawValue,
                    [state, kind] { return state->filter().cli == kind; }, RailFilterRules::CLIPick{kind});
        }
        m_sectionsLayout->addWidget(sectionWithTitle(QStringLiteral("CLI"), holder));
    }
    if (!sections.statuses.isEmpty()) {
        QWidget* holder = nullptr;
        QGridLayout* grid = makeGrid(3, holder);
        int i = 0;
        for (SessionOrganizerStatus status : sections.statuses) {
            auto* tile = new RailFilterTile(RailFilterTile::Kind::text, SessionOrganizerStatuses::title(status), {});
            // Must come before the refreshLooks() call at the end, which would otherwise write
            // "selected" into the accessible description of the chosen status.
            tile->setSelectedAnnounced(false);
            addTile(grid, i++, 3, tile, QStringLiteral("rail-filter-status-") + SessionOrganizerStatuses::toString(status),
                    [state, status] { return state->filter().status == status; }, RailFilterRules::StatusPick{status});
        }
        m_sectionsLayout->addWidget(sectionWithTitle(QStringLiteral("Status"), holder));
    }
    if (!sections.types.isEmpty()) {
        QWidget* holder = nullptr;
        QGridLayout* grid = makeGrid(3, holder);
        int i = 0;
        for (SessionType type : sections.types) {
            const QString raw = SessionTypes::toString(type);
            auto* tile = new RailFilterTile(RailFilterTile::Kind::text, raw, {});
            // Selection goes through typeSelected() and not a plain comparison of one field, as in
            // the other sections. The object name uses the type's text in lower case, while the
            // label keeps its case.
            addTile(grid, i++, 3, tile, QStringLiteral("rail-filter-type-") + raw.toLower(),
                    [state, type] { return RailFilterRules::typeSelected(state->filter(), type); },
                    RailFilterRules::TypePick{type});
        }
        m_sectionsLayout->addWidget(sectionWithTitle(QStringLiteral("Type"), holder));
    }
    if (sections.visibility) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new FeatureIcon(QStringLiteral("agents-ai"), 18, row));
        auto* text = new DesignLabel(QStringLiteral("Show workers & automation"), DesignFont::body(),
                                     RedesignPalette::text, row);
        text->setTextFormat(Qt::PlainText);
        h->addWidget(text, 1);
        m_switch = new AccentSwitch(QString(), row);
        m_switch->setObjectName(QStringLiteral("rail-workers-automation-toggle"));
        m_switch->setAccessibleName(QStringLiteral("Show workers & automation"));
        m_switch->setAccessibleDescription(QStringLiteral("Include Worker and Automation session types in the rail and search"));
        // Set before the connection is made, so showing the current value does not write it back
        // to the settings.
        m_switch->setOn(state->includeWorkersAndAutomation());
        // Writes the flag directly and bypasses perform(), leaving the filter untouched.
        connect(m_switch, &QAbstractButton::toggled, this,
                [state](bool on) { state->setIncludeWorkersAndAutomation(on); });
        h->addWidget(m_switch);
        m_infoButton = new RailSymbolButton(TolvaneIconMap::symbol(QStringLiteral("info")), QSize(44, 44), 17, row);
        m_infoButton->setColor(RedesignPalette::muted);
        m_infoButton->setObjectName(QStringLiteral("rail-workers-automation-info"));
        m_infoButton->setAccessibleName(QStringLiteral("About showing workers and automation"));
        connect(m_infoButton, &QAbstractButton::clicked, this, [this] { toggleInfo(); });
        h->addWidget(m_infoButton);
        m_sectionsLayout->addWidget(sectionWithTitle(QStringLiteral("Visibility"), row));
    }
    // Takes up the spare height so that the sections stay at the top. It has no widget, hence the
    // null checks in the loops over this layout.
    m_sectionsLayout->addStretch(1);
    // Widgets added under a parent that is already visible start hidden, so they are shown here
    // explicitly.
    for (int i = 0; i < m_sectionsLayout->count(); ++i)
        if (QWidget* w = m_sectionsLayout->itemAt(i)->widget()) w->setVisible(true);
    // New tiles start unselected; this gives them their real look.
    refreshLooks();
}

// Asks each tile's stored predicate again and touches nothing else, so keyboard focus and the
// tiles themselves survive. The switch is null while the Visibility section is left out.
void RailFilterSections::refreshLooks()
{
    for (auto& [tile, selected] : m_selection) tile->setSelectedTile(selected());
    if (m_switch) {
        // Without the blocker, setting the switch from the settings would emit toggled and write
        // the value straight back.
        const QSignalBlocker block(m_switch);
        m_switch->setOn(m_options.state->includeWorkersAndAutomation());
    }
}

// A second press closes the popover. m_info clears itself when the popover is destroyed, and the
// next press then makes a new one.
void RailFilterSections::toggleInfo()
{
    if (m_info) {
        m_info->close();
        return;
    }
    if (!m_infoButton) return;
    m_info = new FilterablePopover(m_infoButton);
    m_info->setObjectName(QStringLiteral("rail-workers-automation-info-popover"));
    auto* text = new QLabel(QStringLiteral("Off shows Main sessions. On also includes Worker and Automation sessions."));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(DesignFont::callout());
    text->setContentsMargins(16, 16, 16, 16);
    text->setMaximumWidth(300);
    m_info->setContent(text);
    m_info->present();
}

} // namespace tolvane
