#pragma once
// What a session file previews as, read from its bytes (the extension only
// tells a PDF): a picture Qt can read, a PDF, text (UTF-8 without NUL or
// other control bytes), or none of these, which shows its name and size
// and never its bytes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace tolvane {

enum class SessionFileKind { image, pdf, text, other };

namespace SessionFileKinds {

/// "%PDF-" within the first 1,024 bytes, as readers accept it.
bool looksLikePdf(const QByteArray& bytes);
/// Valid UTF-8 with no NUL and no control byte other than tab, line feed,
/// carriage return, form feed and escape (terminal colours). Empty is text.
bool looksLikeText(const QByteArray& bytes);
/// A PDF by its bytes or its extension (any case); else a picture a
/// reader of this build recognises; else text; else other.
SessionFileKind classify(const QString& path, const QByteArray& bytes);

} // namespace SessionFileKinds

} // namespace tolvane
