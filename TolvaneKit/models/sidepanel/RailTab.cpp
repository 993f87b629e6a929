/*
 * Maps the panel's tabs to ids, titles and image names through switches without a default case, so
 * a compiler can warn when a new tab is not handled. Reading an id back walks allCases() and
 * compares raw values.
 */
#include "TolvaneKit/models/sidepanel/RailTab.h"

namespace tolvane {

QString RailTabs::rawValue(RailTab tab)
{
    switch (tab) {
    case RailTab::pages: return QStringLiteral("pages");
    case RailTab::todo: return QStringLiteral("todo");
    case RailTab::questions: return QStringLiteral("questions");
    case RailTab::session: return QStringLiteral("session");
    }
    return {};
}

std::optional<RailTab> RailTabs::fromRawValue(const QString& raw)
{
    for (RailTab tab : allCases())
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

QString RailTabs::label(RailTab tab)
{
    switch (tab) {
    case RailTab::pages: return QStringLiteral("Pages");
    case RailTab::todo: return QStringLiteral("To Do");
    case RailTab::questions: return QStringLiteral("Questions");
    case RailTab::session: return QStringLiteral("Session");
    }
    return {};
}

QString RailTabs::systemImage(RailTab tab)
{
    switch (tab) {
    case RailTab::pages: return QStringLiteral("doc.text");
    case RailTab::todo: return QStringLiteral("checklist");
    case RailTab::questions: return QStringLiteral("questionmark.bubble");
    case RailTab::session: return QStringLiteral("rectangle.stack");
    }
    return {};
}

QList<RailTab> RailTabs::allCases()
{
    // Kept by hand and not checked against the enum by the compiler. A tab missing here would
    // still have a raw value, but fromRawValue() would not find it.
    return {RailTab::pages, RailTab::todo, RailTab::questions, RailTab::session};
}

} // namespace tolvane
