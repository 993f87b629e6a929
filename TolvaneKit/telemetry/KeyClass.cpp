#include "TolvaneKit/telemetry/KeyClass.h"

#include "TolvaneKit/telemetry/TelemetryText.h"

#include <algorithm>

namespace tolvane::KeyClass {

namespace {

// Sorting puts equal names side by side, which std::unique needs to drop repeats, and gives one
// spelling per set of modifiers. For example "Shift", "Control" and "ctrl" arrive as shift, ctrl,
// ctrl and give "modifier-combo(ctrl+shift)".
QString keyClassCombo(QStringList names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return QStringLiteral("modifier-combo(") + names.join(QLatin1Char('+')) + QLatin1Char(')');
}

} // namespace

QString classify(const QString& key, const QStringList& modifiers)
{
    QStringList names;
    for (const QString& modifier : modifiers) {
        const QString lower = modifier.toLower();
        if (lower == QLatin1String("ctrl") || lower == QLatin1String("control")) names.append(QStringLiteral("ctrl"));
        else if (lower == QLatin1String("meta") || lower == QLatin1String("command")) names.append(QStringLiteral("meta"));
        else if (lower == QLatin1String("alt") || lower == QLatin1String("option")) names.append(QStringLiteral("alt"));
        else if (lower == QLatin1String("shift")) names.append(QStringLiteral("shift"));
    }
    if (!names.isEmpty()) return keyClassCombo(names);

    const QString lower = key.toLower();
    static const QStringList enter{QStringLiteral("enter"), QStringLiteral("return"), QStringLiteral("\n"), QStringLiteral("\r")};
    static const QStringList backspace{QStringLiteral("backspace"), QStringLiteral("delete"), QString(QChar(0x7f))};
    static const QStringList arrows{QStringLiteral("up"),      QStringLiteral("down"),      QStringLiteral("left"),
                                    QStringLiteral("right"),   QStringLiteral("arrowup"),   QStringLiteral("arrowdown"),
                                    QStringLiteral("arrowleft"), QStringLiteral("arrowright")};
    // The lists are tried before the length test below because "\n", "\r" and 0x7f are single
    // characters and would otherwise come out as "printable".
    if (enter.contains(lower)) return QStringLiteral("enter");
    if (backspace.contains(lower)) return QStringLiteral("backspace");
    if (arrows.contains(lower)) return QStringLiteral("arrow");
    // Counts grapheme clusters, so a letter with a combining mark is still one character. "F5"
    // counts 2 and an empty name 0, and both end as "other".
    if (TelemetryText::characterCount(key) == 1) return QStringLiteral("printable");
    return QStringLiteral("other");
}

QString fromKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    QStringList names;
    if (modifiers.testFlag(Qt::ControlModifier)) names.append(QStringLiteral("ctrl"));
    if (modifiers.testFlag(Qt::MetaModifier)) names.append(QStringLiteral("meta"));
    if (modifiers.testFlag(Qt::AltModifier)) names.append(QStringLiteral("alt"));
    if (modifiers.testFlag(Qt::ShiftModifier)) names.append(QStringLiteral("shift"));
    if (!names.isEmpty()) return keyClassCombo(names);

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("enter");
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return QStringLiteral("backspace");
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return QStringLiteral("arrow");
    // Tab's code lies above 0x01000000, so the range test below would not catch it.
    case Qt::Key_Tab: return QStringLiteral("printable");
    default: break;
    }
    // Keys below the special range are the Unicode character they stand for.
    if (key >= Qt::Key_Space && key < 0x01000000) return QStringLiteral("printable");
    return QStringLiteral("other");
}

} // namespace tolvane::KeyClass
