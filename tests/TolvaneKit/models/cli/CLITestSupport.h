#pragma once
// Small helpers shared by the CLI model tests.

#include "TolvaneKit/core/Json.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane::clitest {

/// Decodes a JSON text into T.
template <class T> T decode(const char* text)
{
    return T::fromJson(json::parse(QByteArray(text)), QString());
}

/// The JsonError text of decoding, or "<decoded>".
template <class T> QString decodeErrorText(const char* text)
{
    try {
        T::fromJson(json::parse(QByteArray(text)), QString());
    } catch (const JsonError& e) {
        return e.text();
    }
    return QStringLiteral("<decoded>");
}

inline QString str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

inline std::optional<QString> opt(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace tolvane::clitest
