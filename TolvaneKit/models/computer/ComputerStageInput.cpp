/*
 * Translates Qt key presses and wheel deltas into input for a remote page. actionForKey tries
 * keyName first and falls back to the typed text, which isTypable must accept. scrollDelta is
 * independent of the keys, and nothing here keeps state.
 */
#include "TolvaneKit/models/computer/ComputerStageInput.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ComputerStageInput {

std::optional<QString> keyName(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("Enter");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QStringLiteral("Tab");
    case Qt::Key_Backspace: return QStringLiteral("Backspace");
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Left: return QStringLiteral("ArrowLeft");
    case Qt::Key_Right: return QStringLiteral("ArrowRight");
    case Qt::Key_Up: return QStringLiteral("ArrowUp");
    case Qt::Key_Down: return QStringLiteral("ArrowDown");
    default: return std::nullopt;
    }
}

bool isTypable(const QString& text)
{
    if (text.isEmpty()) return false;
    // Decoding to whole code points classifies a character outside the basic plane by itself, not
    // by its two surrogate halves.
    for (char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) return false;
    }
    return true;
}

std::optional<ComputerTypingAction> actionForKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers)
{
    // Named keys come first because keys such as Return carry control characters as text, which
    // isTypable would reject.
    if (const std::optional<QString> name = keyName(qtKey)) return ComputerTypingAction::key(*name);
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) return std::nullopt;
    if (isTypable(text)) return ComputerTypingAction::keys(text);
    return std::nullopt;
}

QPoint scrollDelta(const QPointF& scrollingDelta)
{
    const auto truncated = [](double v) {
        if (!std::isfinite(v)) return 0;
        // The limit is applied before the cast, since converting an out-of-range double to int is
        // undefined. A delta of 12.7 becomes -12, and one of -0.6 becomes 0.
        return int(std::trunc(std::min(std::max(-v, -1e6), 1e6)));
    };
    return {truncated(scrollingDelta.x()), truncated(scrollingDelta.y())};
}

} // namespace tolvane::ComputerStageInput
