#pragma once
// The Filters dialog of the session rail, on the kit's sheet scaffold: the
// header "Filters" with "N active" and a close button (Escape too), the
// filter sections in a scrolling middle, and a footer with "Clear filters"
// (a fresh default filter and the worker-and-automation flag off; the search
// text stays and the dialog stays open) and "Show N sessions", which only
// closes. Every tile applies at once through the host's settings; the host
// recomputes the session count and hands it in. 360 to 420 points wide.

#include "TolvaneKit/views/rail/RailFilterSections.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace tolvane {

class DesignLabel;
class RailSearchPanel;
class RailSheetContainer;

class RailSearchDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// The host's search text, filter and flag (not owned).
        RailFilterSettings* state = nullptr;
        /// What the filter sections are made from.
        RailFilterSections::Options sections;
        int sessionCount = 0;
    };

    explicit RailSearchDialog(Options options, QWidget* parent = nullptr);

    void setSessionCount(int count);
    int sessionCount() const { return m_sessionCount; }
    int activeFilterCount() const;

    RailSheetContainer* sheet() const { return m_sheet; }
    RailSearchPanel* panel() const { return m_panel; }
    RailFilterSections* sections() const;
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* doneButton() const { return m_done; }
    /// The header's "N active".
    QString activeNoteText() const;

    QSize sizeHint() const override { return {380, 560}; }

Q_SIGNALS:
    /// The done button, the close button or Escape: the host closes the dialog.
    void dismissRequested();

private:
    void updateTexts();

    Options m_options;
    int m_sessionCount = 0;
    RailSheetContainer* m_sheet = nullptr;
    RailSearchPanel* m_panel = nullptr;
    DesignLabel* m_note = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace tolvane
