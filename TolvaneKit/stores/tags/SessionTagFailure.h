#pragma once
// How the tag and machine-display stores read a failed call: the owner's
// text of the failure, and whether it was only a cancellation.

#include <QtCore/QString>

#include <exception>

namespace tolvane::SessionTagFailure {

/// The server's message of a refused tag or display call, else the API error's description.
QString text(const std::exception_ptr& failure);
/// Whether the call was cancelled (a server refusal never is).
bool isCancellation(const std::exception_ptr& failure);

} // namespace tolvane::SessionTagFailure
