#pragma once
// A menu drawn as a searchable list, the content of a popover: a search field,
// the caller's actions in sections, a check mark on the selected action,
// destructive actions in red and disabled ones dimmed. Typing narrows the
// actions, the arrow keys move through them, a click or Return picks one.
// The presenter shows the popover and closes it in `onDismiss`.

#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableMenuAction.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class FilterablePopoverMenuList final : public QWidget {
    Q_OBJECT
public:
    using Container = FilterableListContainer<FilterableMenuAction>;

    struct Options {
        QList<FilterableMenuAction> actions;
        QString prompt;
        QString searchAccessibilityIdentifier = QStringLiteral("filterable-picker-search");
        int idealWidth = 300;
        int maxHeight = 420;
        bool dismissOnPick = true;
        std::function<void()> onDismiss;
        FilterableRecorder recorder = FilterableRecorder::shared();
        /// Uptime clock of the Return de-duplication; empty: the system clock.
        Clock* clock = nullptr;
    };

    explicit FilterablePopoverMenuList(Options options, QWidget* parent = nullptr);

    /// Sections of already filtered actions: one per section title and group,
    /// in order of first appearance; every section but the first has a
    /// leading divider.
    static QList<FilterableSection<FilterableMenuAction>> groupedSections(const QList<FilterableMenuAction>& actions);
    /// The row of one action.
    static FilterableRowContent rowContent(const FilterableMenuAction& action);

    Container* list() const { return m_list; }
    QSize sizeHint() const override;

private:
    void pick(const FilterableMenuAction& action);

    Options m_options;
    Container* m_list = nullptr;
};

} // namespace tolvane
