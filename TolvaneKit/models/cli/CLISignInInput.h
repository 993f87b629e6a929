#pragma once
// Clean-up of what the user pastes into the CLI sign-in card (codes, final
// addresses, API keys). The text is a secret: never log it.

#include <QtCore/QString>

namespace tolvane::CLISignInInput {

/// Over user-perceived characters: drops every character whose first code
/// point is white space (anywhere in the text); turns the dashes U+2010,
/// U+2011, U+2012, U+2013, U+2014 and U+2212 into "-", curly single quotes
/// into "'" and curly double quotes into '"'; keeps everything else in order.
QString clean(const QString& text);

} // namespace tolvane::CLISignInInput
