#pragma once
// Text lengths and cuts in user-perceived characters (grapheme clusters), the
// unit every shown length of the chat texts counts in.

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace tolvane::GraphemeText {

/// Number of user-perceived characters.
qsizetype count(QStringView text);
/// The first `n` user-perceived characters (the whole text when shorter).
QString prefix(QStringView text, qsizetype n);
/// The last `n` user-perceived characters.
QString suffix(QStringView text, qsizetype n);

/// Trims white space and line breaks (Unicode) at both ends.
QString trimmed(QStringView text);
/// Trims spaces and tabs (no line breaks) at the end.
QString trimmedTrailingSpaces(QStringView text);

} // namespace tolvane::GraphemeText
