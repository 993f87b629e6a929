#pragma once
// Header lists of requests and answers: name and value pairs in the order
// given, names compared without letter case.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QPair>

namespace tolvane::HTTPHeaders {

using List = QList<QPair<QByteArray, QByteArray>>;

/// The first value under `name`; empty when absent.
inline QByteArray value(const List& headers, QByteArrayView name)
{
    for (const auto& [key, v] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

inline bool contains(const List& headers, QByteArrayView name)
{
    for (const auto& [key, v] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace tolvane::HTTPHeaders
