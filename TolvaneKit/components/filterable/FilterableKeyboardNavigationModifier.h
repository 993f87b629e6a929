#pragma once
// Keyboard control of a filterable list or grid: Down and Up move the
// highlight (wrapping, skipping disabled rows), Return picks the highlighted
// row, Escape clears the filter. The state belongs to the owning view and is
// reached through bindings; this object keeps none.
//
// Attached to the owning widget as an event filter, it sees the keys that the
// focused child (the search field, the list) leaves unhandled and that travel
// up to the owner. A key it does not handle goes on to the next handler (the
// window, a dialog's Escape).

#include "TolvaneKit/components/filterable/FilterableBinding.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tolvane {

class FilterableKeyboardNavigationModifier final : public QObject {
    Q_OBJECT
public:
    /// The owner's values of the moment, read at every key press.
    struct Inputs {
        qsizetype itemCount = 0;
        /// One flag per visible row; none when every row can be picked.
        std::optional<QList<bool>> enabledFlags;
        bool isListOrFilterFocused = false;
        /// The first arrow only shows the highlight on the current row.
        bool activateCurrentOnFirstArrow = false;
    };

    enum class Key { down, up, returnKey, escape };

    FilterableKeyboardNavigationModifier(FilterableBinding<QString> query, FilterableBinding<qsizetype> activeIndex,
        FilterableBinding<bool> highlightActive, std::function<Inputs()> inputs, std::function<void()> onClear,
        std::function<bool(qsizetype)> onReturn, QObject* parent = nullptr);

    /// Handles one key press; true when handled (the key stops here).
    bool handle(Key key);

    /// Installs this object as an event filter of `owner`.
    void attach(QWidget* owner);

    /// The key of an event this modifier handles (no Ctrl, Alt or Meta held).
    static std::optional<Key> keyOf(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moveSelection(qsizetype delta, const Inputs& in);

    FilterableBinding<QString> m_query;
    FilterableBinding<qsizetype> m_activeIndex;
    FilterableBinding<bool> m_highlightActive;
    std::function<Inputs()> m_inputs;
    std::function<void()> m_onClear;
    std::function<bool(qsizetype)> m_onReturn;
};

} // namespace tolvane
