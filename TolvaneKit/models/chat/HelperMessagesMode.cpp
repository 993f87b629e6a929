/*
 * Maps the modes to their stored strings and back. `rawValue` holds the only table: titles are its
 * strings with a capital first letter, and reading searches `allCases` for the mode whose string
 * matches.
 */
#include "TolvaneKit/models/chat/HelperMessagesMode.h"

namespace tolvane::HelperMessagesModes {

QString rawValue(HelperMessagesMode mode)
{
    switch (mode) {
    case HelperMessagesMode::collapsed: return QStringLiteral("collapsed");
    case HelperMessagesMode::expanded: return QStringLiteral("expanded");
    case HelperMessagesMode::hidden: return QStringLiteral("hidden");
    }
    return QString();
}

QString title(HelperMessagesMode mode)
{
    const QString raw = rawValue(mode);
    return raw.left(1).toUpper() + raw.mid(1);
}

QList<HelperMessagesMode> allCases()
{
    return {HelperMessagesMode::collapsed, HelperMessagesMode::expanded, HelperMessagesMode::hidden};
}

std::optional<HelperMessagesMode> fromRawValue(const QString& raw)
{
    // A mode left out of `allCases` could be written but not read back.
    for (HelperMessagesMode m : allCases())
        if (rawValue(m) == raw) return m;
    return std::nullopt;
}

HelperMessagesMode fromProfileValue(const std::optional<QString>& value)
{
    if (!value) return HelperMessagesMode::collapsed;
    // Matching is case-sensitive, so "Hidden" reads as collapsed.
    return fromRawValue(*value).value_or(HelperMessagesMode::collapsed);
}

} // namespace tolvane::HelperMessagesModes
