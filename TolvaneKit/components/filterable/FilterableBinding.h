#pragma once
// A two-way binding to a value owned elsewhere: read and write through it.

#include <functional>

namespace tolvane {

template <class T> struct FilterableBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    /// A binding to a plain variable that outlives it.
    static FilterableBinding to(T* storage)
    {
        return {[storage] { return *storage; }, [storage](const T& v) { *storage = v; }};
    }
};

} // namespace tolvane
