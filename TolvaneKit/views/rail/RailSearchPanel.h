#pragma once
// The top of the session rail: the search field with the sort menu and the
// filter toggle at its trailing end, and, inside the Filters dialog, the
// filter sections. Three flags choose what it draws. The search text, the
// filter and the worker-and-automation flag belong to the host's settings
// object; the panel's own state is only the search field's focus.
//
// The filter toggle shows a badge with the number of active filters and is
// named "Filters" or "Filters, N active"; pressing it drops the field's focus
// and emits `filtersRequested` (it only opens). With `compactRail`, the sort
// menu and the toggle move into a row of their own below the field while the
// field has focus or holds text.

#include "TolvaneKit/views/rail/RailFilterSections.h"

#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace tolvane {

class RailSortMenu;
class RailSortSettings;
class RailSymbolButton;

class RailSearchPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// The host's search text, filter and flag (not owned).
        RailFilterSettings* state = nullptr;
        /// The stored sort choices (needed with the filter toggle).
        RailSortSettings* sort = nullptr;
        bool showsFilterToggle = true;
        bool showsSearchField = true;
        bool showsFilterContent = false;
        bool compactRail = false;
        /// What the filter content is made from (its `state` is set here).
        RailFilterSections::Options sections;
    };

    explicit RailSearchPanel(Options options, QWidget* parent = nullptr);

    /// 0 to 5, by the rule of the filter toggle.
    int activeFilterCount() const;
    /// True when compact and the field has focus or holds text.
    bool stacksControls() const;
    bool isSearchFocused() const { return m_focused; }
    /// The host's flag that the Filters dialog shows (the toggle's selected state).
    void setShowFilters(bool showing);
    bool showFilters() const { return m_showFilters; }

    QLineEdit* searchField() const { return m_field; }
    RailSymbolButton* clearButton() const { return m_clear; }
    RailSymbolButton* filtersToggle() const { return m_toggle; }
    RailSortMenu* sortMenu() const { return m_sortMenu; }
    QWidget* controlsRow() const { return m_controlsRow; }
    RailFilterSections* sections() const { return m_sections; }

Q_SIGNALS:
    /// The filter toggle was pressed: the host shows the Filters dialog.
    void filtersRequested();
    /// Each change of the search field's focus after the panel first showed.
    void searchFocusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setFocused(bool focused);
    void updateToggle();
    void placeControls();

    Options m_options;
    QWidget* m_box = nullptr;
    QHBoxLayout* m_boxLayout = nullptr;
    QLineEdit* m_field = nullptr;
    RailSymbolButton* m_clear = nullptr;
    QWidget* m_controls = nullptr;
    RailSortMenu* m_sortMenu = nullptr;
    RailSymbolButton* m_toggle = nullptr;
    QWidget* m_controlsRow = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    RailFilterSections* m_sections = nullptr;
    bool m_focused = false;
    bool m_showFilters = false;
};

} // namespace tolvane
