/*
 * Turns the state handed to setState into two grids of tiles and sends picks back out as signals.
 * A refresh makes a container ask its items callback for the matches to the query, then pass them
 * to placeMachines or placeCLIs, which empties the layout and lays the tiles out again. A pick
 * comes from a tile click or from the container's onPick, and both routes end in the same signal.
 * Picking leaves m_state alone, so the selected tile changes only once the owner calls setState
 * with the new key. CLI keys come from that state, while the machine list is read from
 * MachineRegistrySnapshot whenever it is asked for.
 */
#include "TolvaneMac/fleetsheets/MacNewSessionChoiceGrid.h"

#include "TolvaneKit/components/CLIBrandColor.h"
#include "TolvaneKit/components/filterable/FilterableGridContainer.h"
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/platform/HostOS.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneMac/fleetsheets/NewSessionChoices.h"
#include "TolvaneMac/fleetsheets/NewSessionTile.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr int choiceGridMachineColumns = 3;
constexpr int choiceGridCLIColumns = 4;

QLabel* choiceGridHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// takeAt hands over the layout item but not its widget, so the item is deleted here and the tile
// lives on for its next placement. Hiding matters because a tile taken out of the layout is still
// a child of the area and would otherwise stay painted at its old position. An empty layout
// returns null at once and ends the loop.
void choiceGridClear(QGridLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->hide();
        delete item;
    }
}

/// What both grids share: a compact search bar, "No matches", 6 pt spacing.
FilterableGridContainer<NewSessionGridItem>::Options choiceGridOptions(const QString& prompt, bool autoFocus,
                                                                       const QString& searchID)
{
    FilterableGridContainer<NewSessionGridItem>::Options o;
    o.prompt = prompt;
    o.autoFocusOnDesktop = autoFocus;
    o.compactSearch = true;
    o.emptyMessage = QStringLiteral("No matches");
    o.searchAccessibilityIdentifier = searchID;
    o.spacing = 6;
    return o;
}

} // namespace

MacNewSessionChoiceGrid::MacNewSessionChoiceGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mac-new-session-grid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(choiceGridHeader(QStringLiteral("Machine"), this));
    m_machineArea = new QWidget(this);
    m_machineLayout = new QGridLayout(m_machineArea);
    m_machineLayout->setContentsMargins(0, 0, 0, 0);
    m_machineLayout->setSpacing(6);
    // Of the two search fields, this one asks for the focus and the CLI one passes false, so they
    // don't compete when the sheet opens.
    auto machineOptions = choiceGridOptions(QStringLiteral("Filter machines"), true, QStringLiteral("mac-new-session-machine-search"));
    machineOptions.items = [this](const QString& q) { return filteredMachines(q); };
    machineOptions.onPick = [this](const NewSessionGridItem& item) { Q_EMIT machinePicked(item.id); };
    machineOptions.contentWidget = m_machineArea;
    machineOptions.content = [this](const QString&, const QList<NewSessionGridItem>& items, const std::optional<QString>& highlighted) {
        placeMachines(items, highlighted);
    };
    m_machineGrid = new FilterableGridContainer<NewSessionGridItem>(std::move(machineOptions), this);
    m_machineGrid->setObjectName(QStringLiteral("mac-new-session-machines"));
    column->addWidget(m_machineGrid);

    auto* cliHeader = new QHBoxLayout();
    cliHeader->addWidget(choiceGridHeader(QStringLiteral("CLI"), this));
    cliHeader->addStretch(1);
    // Visible from the start, which fits the default state with no CLIs; setState decides from
    // then on. The accessible name is needed because the ellipsis alone tells a screen reader
    // nothing.
    m_cliLoading = new QLabel(QStringLiteral("\u2026"), this);
    m_cliLoading->setObjectName(QStringLiteral("mac-new-session-cli-loading"));
    m_cliLoading->setAccessibleName(QStringLiteral("Loading CLIs"));
    cliHeader->addWidget(m_cliLoading);
    column->addLayout(cliHeader);
    m_cliArea = new QWidget(this);
    m_cliLayout = new QGridLayout(m_cliArea);
    m_cliLayout->setContentsMargins(0, 0, 0, 0);
    m_cliLayout->setSpacing(6);
    auto cliOptions = choiceGridOptions(QStringLiteral("Filter CLIs"), false, QStringLiteral("mac-new-session-cli-search"));
    cliOptions.items = [this](const QString& q) { return filteredCLIs(q); };
    // Goes through pickCLI instead of emitting directly: a disabled tile stops mouse clicks, but
    // this route does not pass through the tile.
    cliOptions.onPick = [this](const NewSessionGridItem& item) { pickCLI(item.id); };
    cliOptions.contentWidget = m_cliArea;
    cliOptions.content = [this](const QString&, const QList<NewSessionGridItem>& items, const std::optional<QString>& highlighted) {
        placeCLIs(items, highlighted);
    };
    m_cliGrid = new FilterableGridContainer<NewSessionGridItem>(std::move(cliOptions), this);
    m_cliGrid->setObjectName(QStringLiteral("mac-new-session-clis"));
    column->addWidget(m_cliGrid);
    column->addStretch(1);
}

MacNewSessionChoiceGrid::~MacNewSessionChoiceGrid() = default;

void MacNewSessionChoiceGrid::setState(State state)
{
    // Must be stored before the refreshes, since their callbacks read the keys, the waiting list
    // and the selection from m_state.
    m_state = std::move(state);
    // Looks at clis alone, so a state with waiting keys but no clis still shows the loading mark.
    m_cliLoading->setVisible(m_state.clis.isEmpty());
    m_machineGrid->refresh();
    m_cliGrid->refresh();
}

QStringList MacNewSessionChoiceGrid::machines() const
{
    QStringList out;
    for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) out.append(id.rawValue);
    return out;
}

QList<NewSessionGridItem> MacNewSessionChoiceGrid::filteredMachines(const QString& query) const
{
    QList<NewSessionGridItem> all;
    for (const QString& key : machines()) all.append(NewSessionGridItem{key});
    // Both the display name and the raw key are searched, so a query can match a machine by
    // either.
    return FilterableSearch::filter(all, query, [](const NewSessionGridItem& item) {
        return QStringList{MachineID(item.id).nameOnThisMac(), item.id};
    });
}

bool MacNewSessionChoiceGrid::isWaiting(const QString& key) const
{
    return NewSessionChoices::isWaiting(key, m_state.clis, m_state.waiting);
}

QStringList MacNewSessionChoiceGrid::displayedCLIs() const
{
    const MachineID machine(m_state.machineRaw);
    // True only for a chosen machine that is not the server and runs the same system as this host.
    // With no machine chosen the first test fails and the registry is not asked for a system; the
    // server gives false even when its system matches.
    const bool ownCLI = !m_state.machineRaw.isEmpty() && machine != MachineID::server()
        && MachineRegistrySnapshot::os(m_state.machineRaw) == HostOS::current();
    return NewSessionChoices::displayedCLIs(m_state.clis, m_state.waiting, ownCLI);
}

QList<NewSessionGridItem> MacNewSessionChoiceGrid::filteredCLIs(const QString& query) const
{
    QList<NewSessionGridItem> all;
    for (const QString& key : displayedCLIs()) all.append(NewSessionGridItem{key});
    return FilterableSearch::filter(all, query, [](const NewSessionGridItem& item) {
        return QStringList{NewSessionChoices::cliLabel(item.id), item.id};
    });
}

void MacNewSessionChoiceGrid::pickCLI(const QString& key)
{
    // A waiting key is dropped silently, with no signal to the owner. Tile clicks and container
    // picks both arrive here, so this one test covers them.
    if (isWaiting(key)) return;
    Q_EMIT cliPicked(key);
}

NewSessionTile* MacNewSessionChoiceGrid::ensureMachineTile(const QString& key)
{
    // value() gives null for an unknown key, which falls through to creation.
    if (NewSessionTile* tile = m_machineTiles.value(key)) return tile;
    const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(key));
    auto* icon = new MachineDisplayIcon(row ? row->icon : QString(), 20);
    auto* tile = new NewSessionTile(icon, MachineID(key).nameOnThisMac(), 9, 54, m_machineArea);
    tile->setObjectName(QStringLiteral("mac-new-machine-") + key);
    // Connected once, when the tile is made; connecting during placement would emit a pick several
    // times after a few refreshes. The key is captured by copy because the reference parameter is
    // gone by the time of a click.
    connect(tile, &QAbstractButton::clicked, this, [this, key] { Q_EMIT machinePicked(key); });
    m_machineTiles.insert(key, tile);
    return tile;
}

NewSessionTile* MacNewSessionChoiceGrid::ensureCLITile(const QString& key)
{
    if (NewSessionTile* tile = m_cliTiles.value(key)) return tile;
    const CLIKind kind(key);
    auto* badge = new CLIIconBadge(kind, 27, CLIBrandColor::fromCatalogueColor(kind.brandHex()));
    auto* tile = new NewSessionTile(badge, NewSessionChoices::cliLabel(key), 8, 52, m_cliArea);
    // font() returns a copy, so the changed size takes effect only when it is set back on the
    // label.
    QFont f = tile->nameLabel()->font();
    f.setPixelSize(10);
    tile->nameLabel()->setFont(f);
    tile->setObjectName(QStringLiteral("mac-new-cli-") + key);
    connect(tile, &QAbstractButton::clicked, this, [this, key] { pickCLI(key); });
    m_cliTiles.insert(key, tile);
    return tile;
}

void MacNewSessionChoiceGrid::placeMachines(const QList<NewSessionGridItem>& items, const std::optional<QString>& highlighted)
{
    // Everything is hidden first and the matches are shown again below, so tiles filtered out by
    // the query simply stay hidden.
    choiceGridClear(m_machineLayout);
    int index = 0;
    for (const NewSessionGridItem& item : items) {
        NewSessionTile* tile = ensureMachineTile(item.id);
        // Disconnection is passed to the tile and its accessible name, but it does not block the
        // pick signal as waiting does for a CLI.
        const bool disconnected = MachineRegistrySnapshot::isDisconnected(MachineID(item.id));
        const QString name = MachineID(item.id).nameOnThisMac();
        tile->setDisconnected(disconnected);
        tile->setSelected(item.id == m_state.machineRaw);
        // Without a highlighted key no tile is marked. Highlight and selection are independent, so
        // one tile can carry both.
        tile->setHighlighted(highlighted && *highlighted == item.id);
        tile->setAccessibleName(MachineConnectionCopy::pickerLabel(name, disconnected));
        tile->setAccessibleDescription(item.id == m_state.machineRaw ? QStringLiteral("selected") : QString());
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1, counted from zero.
        m_machineLayout->addWidget(tile, index / choiceGridMachineColumns, index % choiceGridMachineColumns);
        tile->show();
        ++index;
    }
}

void MacNewSessionChoiceGrid::placeCLIs(const QList<NewSessionGridItem>& items, const std::optional<QString>& highlighted)
{
    choiceGridClear(m_cliLayout);
    int index = 0;
    for (const NewSessionGridItem& item : items) {
        NewSessionTile* tile = ensureCLITile(item.id);
        const bool waiting = isWaiting(item.id);
        const QString label = NewSessionChoices::cliLabel(item.id);
        // Set on every placement in both directions, because a reused tile that was waiting
        // earlier has to become clickable again.
        tile->setEnabled(!waiting);
        tile->setSelected(item.id == m_state.cliRaw);
        tile->setHighlighted(highlighted && *highlighted == item.id);
        // Adds the waiting text to the spoken name, so a screen reader also learns why the tile is
        // disabled.
        tile->setAccessibleName(waiting ? label + QStringLiteral(" \u2014 ") + LaunchWait::text() : label);
        // The empty string clears a "selected" left on a reused tile from an earlier state.
        tile->setAccessibleDescription(item.id == m_state.cliRaw ? QStringLiteral("selected") : QString());
        // With 4 columns, index 6 lands in row 1, column 2. The index counts the matches, so a
        // filtered grid closes up without gaps.
        m_cliLayout->addWidget(tile, index / choiceGridCLIColumns, index % choiceGridCLIColumns);
        tile->show();
        ++index;
    }
}

} // namespace tolvane
