#pragma once
// The modal sheet in which the owner makes one choice: a title with "Done", a
// search field, the options in their groups, a check mark on the current
// choice and, when allowed, a row that clears the choice. A click on an
// option, or Return on the highlighted one, writes the caller's binding, tells
// `onSelect` and closes the sheet. The sheet keeps no state of its own: the
// query and the highlight belong to its list, which starts afresh each time.
//
// Return typed in the search field also travels to the dialog: no button of
// the sheet is ever a default button, so Return only ever reaches the list.
// Escape clears a non-blank query and keeps the sheet open; with an empty
// query it closes the sheet like "Done".

#include "TolvaneKit/components/TNSheetStyle.h"
#include "TolvaneKit/components/filterable/FilterableBinding.h"
#include "TolvaneKit/components/filterable/FilterableDefaultOptionRow.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableOptionGrouping.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

template <class Value> class FilterablePickerSheet final : public QDialog {
public:
    using Option = FilterableOption<Value>;
    using Container = FilterableListContainer<Option>;

    struct Options {
        QString title;
        QList<Option> options;
        /// The caller's choice; absent means nothing is chosen.
        FilterableBinding<std::optional<Value>> selection;
        QString prompt;
        QString emptyMessage;
        bool autoFocusOnDesktop = true;
        bool allowsClearSelection = false;
        QString clearSelectionTitle = QStringLiteral("Clear selection");
        std::function<void(const Option&)> onSelect;
        /// (option, isSelected, isHighlighted) -> row.
        std::function<FilterableRowContent(const Option&, bool, bool)> rowContent = &FilterableDefaultOptionRow<Value>::content;
        FilterableRecorder recorder = FilterableRecorder::shared();
        Clock* clock = nullptr;
    };

    /// For a choice that can never be empty: absent values are never written.
    static FilterableBinding<std::optional<Value>> requiredSelection(FilterableBinding<Value> value)
    {
        return {[value] { return std::optional<Value>(value.get()); },
            [value](const std::optional<Value>& v) {
                if (v) value.set(*v);
            }};
    }

    explicit FilterablePickerSheet(Options options, QWidget* parent = nullptr)
        : QDialog(parent)
        , m_options(std::move(options))
    {
        setWindowTitle(m_options.title);
        setMinimumSize(420, 460);
        TNSheetStyle::apply(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(12, 10, 12, 6);
        m_done = new QPushButton(QStringLiteral("Done"), this);
        m_done->setObjectName(QStringLiteral("filterable-picker-done"));
        m_done->setAutoDefault(false);
        m_done->setDefault(false);
        m_done->setFocusPolicy(Qt::TabFocus);
        QObject::connect(m_done, &QPushButton::clicked, this, [this] { dismiss(); });
        auto* title = new QLabel(m_options.title, this);
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold));
        bar->addWidget(m_done);
        bar->addWidget(title, 1);
        bar->addSpacing(m_done->sizeHint().width());
        layout->addLayout(bar);

        typename Container::Options o;
        o.items = m_options.options;
        o.fields = [](const Option& option) { return option.searchFields(); };
        o.prompt = m_options.prompt;
        o.autoFocusOnDesktop = m_options.autoFocusOnDesktop;
        o.emptyMessage = m_options.emptyMessage;
        o.sectionsBuilder = [this](const QString& query) {
            return FilterableOptionGrouping::sections(
                FilterableSearch::filter(m_options.options, query, [](const Option& option) { return option.searchFields(); }));
        };
        o.filterLocally = true;
        o.compactSearch = false;
        o.searchBarStyle = FilterableSearchBarStyle::standard;
        o.wrapRowInButton = true;
        o.usePlainRowButtonStyle = true;
        o.showsHoverHighlight = false;
        o.usesScrollView = true;
        o.listStyle = FilterableListStyle::scroll;
        o.sectionHeaderFont = FilterableLook::withWeight(FilterableLook::caption2(), QFont::DemiBold);
        o.sectionHeaderTopPadding = 12;
        if (m_options.options.isEmpty()) o.emptyCollectionMessage = QStringLiteral("No options available.");
        o.selectedID = selection();
        o.searchAccessibilityIdentifier = QStringLiteral("filterable-picker-search");
        o.bottomContent = clearSelectionFactory();
        o.isItemEnabled = [](const Option& option) { return !option.isDisabled; };
        o.onPick = [this](const Option& option) { pick(option); };
        o.recorder = m_options.recorder;
        o.clock = m_options.clock;
        o.row = [this](const Option& option, bool highlighted) {
            const std::optional<Value> current = selection();
            const bool isSelected = current && *current == option.id;
            FilterableRowContent c = m_options.rowContent(option, isSelected, highlighted);
            c.accessibleLabel = accessibilityLabel(option);
            c.accessibleValue = accessibilityValue(option, isSelected);
            c.accessibleSelected = isSelected;
            return c;
        };
        m_list = new Container(std::move(o), this);
        layout->addWidget(m_list, 1);
        setFocusProxy(m_list);
    }

    /// The caller changed the choice or the options while the sheet is open.
    void setOptions(QList<Option> options)
    {
        m_options.options = options;
        m_list->setEmptyCollectionMessage(options.isEmpty() ? std::optional<QString>(QStringLiteral("No options available."))
                                                            : std::nullopt);
        m_list->setItems(std::move(options));
    }
    void selectionChanged()
    {
        m_list->setSelectedID(selection());
        m_list->setBottomContent(clearSelectionFactory());
    }

    Container* list() const { return m_list; }
    QPushButton* doneButton() const { return m_done; }

    /// "Title, subtitle" (the subtitle when present and not empty).
    static QString accessibilityLabel(const Option& option)
    {
        if (option.subtitle && !option.subtitle->isEmpty()) return option.title + QStringLiteral(", ") + *option.subtitle;
        return option.title;
    }
    /// "Selected", then the reason an option is disabled or "Unavailable".
    static QString accessibilityValue(const Option& option, bool selected)
    {
        QStringList parts;
        if (selected) parts << QStringLiteral("Selected");
        if (option.isDisabled) parts << option.disabledReason.value_or(QStringLiteral("Unavailable"));
        return parts.join(QStringLiteral(", "));
    }

private:
    std::optional<Value> selection() const { return m_options.selection.get ? m_options.selection.get() : std::nullopt; }

    std::function<QWidget*()> clearSelectionFactory()
    {
        if (!m_options.allowsClearSelection || !selection()) return {};
        QPointer<FilterablePickerSheet> self(this);
        const QString title = m_options.clearSelectionTitle;
        return [self, title]() -> QWidget* {
            auto* button = new QPushButton(title);
            button->setObjectName(QStringLiteral("filterable-picker-clear-selection"));
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFlat(true);
            button->setMinimumHeight(44);
            button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 16px; padding-right: 16px; color: %1; }")
                                      .arg(FilterableLook::danger(self).name(QColor::HexArgb)));
            QObject::connect(button, &QPushButton::clicked, button, [self] {
                if (self) self->clearSelection();
            });
            return button;
        };
    }

    void clearSelection()
    {
        if (m_options.selection.set) m_options.selection.set(std::nullopt);
        dismiss();
    }

    void pick(const Option& option)
    {
        if (option.isDisabled) return;
        QPointer<FilterablePickerSheet> self(this);
        const std::function<void(const Option&)> onSelect = m_options.onSelect;
        if (m_options.selection.set) m_options.selection.set(option.id);
        if (onSelect) onSelect(option);
        if (self) self->dismiss();
    }

    /// Closes the sheet; the presenter decides whether it is deleted (later).
    void dismiss() { close(); }

    Options m_options;
    Container* m_list = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace tolvane
