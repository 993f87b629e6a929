#pragma once
// Percent-escaping of values that enter a route's path or query. Works byte by
// byte on the UTF-8 form, each escaped byte written "%" plus two upper-case
// hexadecimal digits.

#include <QtCore/QString>

namespace tolvane::PercentEscaping {

/// Keeps ASCII letters, digits and ! $ & ' ( ) * + , - . : = @ _ ~ ; escapes
/// everything else, "/" included.
QString pathSegment(QStringView value);
/// Keeps ASCII letters, digits and - . _ ~ (RFC 3986 unreserved); escapes
/// everything else.
QString queryValue(QStringView value);

} // namespace tolvane::PercentEscaping
