#pragma once
// The owner's sentence for a failed view-only read or kill of a session: the
// server's own sentence when it gives one, never a bare reason code such as
// "not_running", and a sentence of ours for the codes and answers the server
// words only tersely ("No such session.").

#include <QtCore/QString>

#include <exception>

namespace tolvane::MacSessionAccessErrorText {

/// A refused or failed kill.
QString kill(const std::exception_ptr& failure);
/// A failed read of a session's output tail (View only).
QString tail(const std::exception_ptr& failure);

} // namespace tolvane::MacSessionAccessErrorText
