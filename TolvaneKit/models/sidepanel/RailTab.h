#pragma once
// The four tabs of a session's side panel, in the order of the tab bar.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class RailTab { pages, todo, questions, session };

inline size_t qHash(RailTab tab, size_t seed = 0) noexcept
{
    return ::qHash(int(tab), seed);
}

namespace RailTabs {
/// "pages", "todo", "questions", "session" (also the tab's id).
QString rawValue(RailTab tab);
/// Exactly the four raw values, case-sensitive.
std::optional<RailTab> fromRawValue(const QString& raw);
/// "Pages", "To Do", "Questions", "Session".
QString label(RailTab tab);
/// "doc.text", "checklist", "questionmark.bubble", "rectangle.stack".
QString systemImage(RailTab tab);
QList<RailTab> allCases();
} // namespace RailTabs

} // namespace tolvane
