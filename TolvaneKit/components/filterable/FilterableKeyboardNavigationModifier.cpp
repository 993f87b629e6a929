/*
 * Turns key presses into changes of a filterable list's query, active row and highlight. An event
 * passes from eventFilter through keyOf to handle, which asks the owner for its current inputs and
 * then moves, picks or clears. State is read and written through the three bindings. An owner may
 * also skip attach and call keyOf and handle itself, for example to do its own update afterwards.
 */
#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"

#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/core/Log.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

namespace tolvane {

FilterableKeyboardNavigationModifier::FilterableKeyboardNavigationModifier(FilterableBinding<QString> query,
    FilterableBinding<qsizetype> activeIndex, FilterableBinding<bool> highlightActive, std::function<Inputs()> inputs,
    std::function<void()> onClear, std::function<bool(qsizetype)> onReturn, QObject* parent)
    : QObject(parent)
    , m_query(std::move(query))
    , m_activeIndex(std::move(activeIndex))
    , m_highlightActive(std::move(highlightActive))
    , m_inputs(std::move(inputs))
    , m_onClear(std::move(onClear))
    , m_onReturn(std::move(onReturn))
{
}

void FilterableKeyboardNavigationModifier::attach(QWidget* owner) { owner->installEventFilter(this); }

std::optional<FilterableKeyboardNavigationModifier::Key> FilterableKeyboardNavigationModifier::keyOf(const QKeyEvent* event)
{
    // Shift and the keypad flag are not in the mask, so Shift+Down and the keypad's Enter still
    // count as list keys.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    switch (event->key()) {
    case Qt::Key_Down: return Key::down;
    case Qt::Key_Up: return Key::up;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::returnKey;
    case Qt::Key_Escape: return Key::escape;
    default: return std::nullopt;
    }
}

bool FilterableKeyboardNavigationModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const std::optional<Key> key = keyOf(keyEvent);
    if (!key) return false;
    // Qt does not support exceptions passing through its event dispatch, so a throwing callback is
    // logged here and the key counts as not handled.
    try {
        if (handle(*key)) {
            keyEvent->accept();
            return true;
        }
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("filterable list key handling failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return false;
}

bool FilterableKeyboardNavigationModifier::handle(Key key)
{
    const Inputs in = m_inputs ? m_inputs() : Inputs{};
    switch (key) {
    case Key::down:
    case Key::up:
        return in.isListOrFilterFocused && moveSelection(key == Key::down ? 1 : -1, in);
    case Key::returnKey: {
        const qsizetype index = m_activeIndex.get();
        const std::optional<qsizetype> row = in.enabledFlags
            ? FilterableListLogic::resolvedEnabledReturnIndex(index, *in.enabledFlags)
            : FilterableListLogic::resolvedReturnIndex(index, in.itemCount);
        if (!in.isListOrFilterFocused || !row || !m_onReturn) return false;
        if (!FilterableListLogic::shouldAllowReturnPick(m_highlightActive.get(), m_query.get())) return false;
        // The callback may close the owner; nothing of this object is used after it.
        const std::function<bool(qsizetype)> onReturn = m_onReturn;
        // Calling through the local copy keeps the function object alive even if the callback
        // destroys this modifier and m_onReturn with it.
        return onReturn(*row);
    }
    case Key::escape: {
        // With an empty query Escape stays unhandled and goes on. A query of spaces is not empty
        // and is still cleared. The state is reset before onClear runs, so the callback already
        // finds the filter cleared.
        if (!in.isListOrFilterFocused || m_query.get().isEmpty()) return false;
        m_query.set(QString());
        m_activeIndex.set(0);
        m_highlightActive.set(false);
        if (m_onClear) {
            const std::function<void()> onClear = m_onClear;
            onClear();
        }
        return true;
    }
    }
    return false;
}

bool FilterableKeyboardNavigationModifier::moveSelection(qsizetype delta, const Inputs& in)
{
    // When flags are present they alone decide and itemCount is ignored: no flags in the list, or
    // none that is true, leaves the arrow unhandled.
    if (in.enabledFlags) {
        if (!in.enabledFlags->contains(true)) return false;
    } else if (in.itemCount <= 0) {
        return false;
    }
    const qsizetype index = m_activeIndex.get();
    // With index 2, no highlight and a blank query, the first Down only shows the highlight on row
    // 2 and the next one moves from there. If row 2 cannot be picked, the first Down moves at
    // once.
    if (!m_highlightActive.get() && in.activateCurrentOnFirstArrow && m_query.get().trimmed().isEmpty()) {
        const bool valid = in.enabledFlags ? FilterableListLogic::resolvedEnabledReturnIndex(index, *in.enabledFlags).has_value()
                                           : FilterableListLogic::resolvedReturnIndex(index, in.itemCount).has_value();
        if (valid) {
            m_highlightActive.set(true);
            return true;
        }
    }
    m_highlightActive.set(true);
    m_activeIndex.set(in.enabledFlags ? FilterableListLogic::moveEnabledIndex(index, delta, *in.enabledFlags)
                                      : FilterableListLogic::moveIndex(index, delta, in.itemCount));
    return true;
}

} // namespace tolvane
