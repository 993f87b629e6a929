/*
 * Escapes text for URLs by running its UTF-8 bytes through one shared loop; the two public
 * functions differ only in the punctuation they keep. A "%" in the input is escaped too, so a
 * value must be escaped only once.
 */
#include "TolvaneKit/networking/PercentEscaping.h"

#include <QtCore/QByteArray>

namespace tolvane::PercentEscaping {

namespace {

bool isAlphaNumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class Keep> QString escape(QStringView value, Keep keep)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (isAlphaNumeric(c) || keep(c)) {
            out.append(QLatin1Char(c));
        } else {
            // Unsigned, because a negative char would give a negative table index. For "é" the
            // bytes C3 A9 become "%C3%A9".
            const auto b = static_cast<unsigned char>(c);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

} // namespace

QString pathSegment(QStringView value)
{
    return escape(value, [](char c) {
        switch (c) {
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
        case '-': case '.': case ':': case '=': case '@': case '_': case '~': return true;
        default: return false;
        }
    });
}

QString queryValue(QStringView value)
{
    // "&", "=" and "+" are escaped here though `pathSegment` keeps them: "a&b" becomes "a%26b" and
    // cannot split the query.
    return escape(value, [](char c) { return c == '-' || c == '.' || c == '_' || c == '~'; });
}

} // namespace tolvane::PercentEscaping
