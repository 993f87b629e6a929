#pragma once
// Functions of a system library opened at run time with QLibrary (by its
// soname, the first time a feature needs it) instead of linked, so that the
// app starts without loading it.
#include <QtCore/QLibrary>

#include <type_traits>

namespace tolvane::LibrarySymbols {

/// Points `slot` at `name` in `library`; true when the library has it.
template <typename Function>
bool resolve(QLibrary& library, Function& slot, const char* name)
{
    static_assert(std::is_pointer_v<Function>, "a slot is a function pointer");
    slot = reinterpret_cast<Function>(library.resolve(name));
    return slot != nullptr;
}

} // namespace tolvane::LibrarySymbols
