#pragma once
// The rail's filter tiles in one searchable, keyboard-navigable panel:
// Machine, CLI, Status, Type and Visibility, in that order. A tile tap (or
// Return on the keyboard item) writes one field of the host's rail filter at
// once; the Visibility switch writes the host's own worker-and-automation
// flag, never the filter's field of that name. The sections keep no filter
// state: every tile draws its look from the host's settings object.
//
// Machine tiles stay in registry order while typing; the other sections
// list the best match first; a section without a match is left out, and no
// match at all shows "No matches".
//
// CLI tile icons: "terminal" always the terminal symbol; else the host's icon
// maker when it draws the kind; else the catalogue's "iconUrl" through the
// icon loader (safe fetch, once per address); else the terminal symbol.

#include "TolvaneKit/components/filterable/FilterableGridContainer.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/models/organizer/RailFilterRules.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace tolvane {

class AccentSwitch;
class Clock;
class HarnessCatalogStore;
class RailCLIIconLoader;
class RailFilterSettings;
class RailFilterTile;
class RailSymbolButton;

class RailFilterSections : public QWidget {
    Q_OBJECT
public:
    using Grid = FilterableGridContainer<RailFilterRules::NavItem>;
    /// Draws a CLI's icon into a rectangle; false when it has none for the kind.
    using CLIIconMaker = std::function<bool(QPainter&, const QRectF&, const CLIKind&)>;

    struct Options {
        /// The host's filter and worker-and-automation flag (not owned).
        RailFilterSettings* state = nullptr;
        /// The catalogue (CLI names, hidden profiles, icon addresses); none:
        /// the built-in catalogue.
        HarnessCatalogStore* catalog = nullptr;
        /// The registry's machine ids in order; empty: the registry snapshot.
        std::function<QList<MachineID>()> machines;
        /// Display name and icon identifier of a machine; empty: the
        /// registry's name and icon.
        std::function<QString(const MachineID&)> machineName;
        std::function<QString(const MachineID&)> machineIcon;
        CLIIconMaker cliIcon;
        /// Loads catalogue icons (not owned); none: no catalogue icons.
        RailCLIIconLoader* iconLoader = nullptr;
        QList<CLIKind> sessionCLIs;
        QList<CLIKind> availableCLIs;
        Clock* clock = nullptr;
        FilterableRecorder recorder = FilterableRecorder::shared();
    };

    explicit RailFilterSections(Options options, QWidget* parent = nullptr);

    /// What the sections are built from now.
    RailFilterRules::Inputs inputs() const;
    /// The CLIs of the CLI section (hidden profiles left out, the selected kept).
    QList<CLIKind> filterCLIs() const;
    /// The keyboard list for a query.
    QList<RailFilterRules::NavItem> navItems(const QString& query) const;
    /// Applies one pick through the host's settings.
    void perform(const RailFilterRules::Action& action);

    void setSessionCLIs(QList<CLIKind> clis);
    void setAvailableCLIs(QList<CLIKind> clis);

    Grid* grid() const { return m_grid; }
    /// The tile with this objectName, if shown.
    RailFilterTile* tile(const QString& objectName) const;
    AccentSwitch* visibilitySwitch() const { return m_switch; }
    bool isShowingAgentsInfo() const { return bool(m_info); }

private:
    void rebuild(const QString& query);
    void refreshLooks();
    void toggleInfo();
    void paintCLIIcon(QPainter& painter, const QRectF& rect, const QColor& ink, const CLIKind& kind) const;
    QWidget* sectionWithTitle(const QString& title, QWidget* body);

    Options m_options;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    Grid* m_grid = nullptr;
    QHash<QString, RailFilterTile*> m_tiles;
    QList<std::pair<RailFilterTile*, std::function<bool()>>> m_selection;
    AccentSwitch* m_switch = nullptr;
    RailSymbolButton* m_infoButton = nullptr;
    QPointer<FilterablePopover> m_info;
    QString m_query;
    RailFilterRules::Sections m_shown;
    bool m_built = false;
};

} // namespace tolvane
