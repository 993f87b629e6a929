#pragma once
// The user text of a failure in the desktop terminals: the error's own
// description for the errors these features raise, the exception's message
// otherwise.

#include <QtCore/QString>

#include <exception>

namespace tolvane::TerminalErrorText {

QString of(const std::exception_ptr& failure);

} // namespace tolvane::TerminalErrorText
