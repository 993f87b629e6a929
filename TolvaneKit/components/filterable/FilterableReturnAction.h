#pragma once
// What one Return press does in a filterable list.

#include <QtCore/QtGlobal>

#include <optional>
#include <variant>

namespace tolvane {

struct FilterableReturnAction {
    /// Pick the row at `index` of the visible list.
    struct Pick {
        qsizetype index = 0;
        bool operator==(const Pick&) const = default;
    };
    /// Run the caller's own search for the query.
    struct SubmitQuery {
        bool operator==(const SubmitQuery&) const = default;
    };
    struct Ignore {
        bool operator==(const Ignore&) const = default;
    };

    std::variant<Pick, SubmitQuery, Ignore> value = Ignore{};

    static FilterableReturnAction pick(qsizetype index) { return {Pick{index}}; }
    static FilterableReturnAction submitQuery() { return {SubmitQuery{}}; }
    static FilterableReturnAction ignore() { return {Ignore{}}; }

    bool isPick() const { return std::holds_alternative<Pick>(value); }
    bool isSubmitQuery() const { return std::holds_alternative<SubmitQuery>(value); }
    bool isIgnore() const { return std::holds_alternative<Ignore>(value); }
    std::optional<qsizetype> pickedIndex() const
    {
        if (const Pick* p = std::get_if<Pick>(&value)) return p->index;
        return std::nullopt;
    }

    bool operator==(const FilterableReturnAction&) const = default;
};

} // namespace tolvane
