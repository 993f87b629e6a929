#pragma once
// An action a chat control awaits: it runs a store operation and completes
// with whether it succeeded. Given to the control by its owner.

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

using ChatAsyncAction = std::function<QCoro::Task<bool>()>;
/// An act on a held message ("clear_and_send" or "cancel").
using ChatHeldAct = std::function<QCoro::Task<bool>(QString act)>;

} // namespace tolvane
