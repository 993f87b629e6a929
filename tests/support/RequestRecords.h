#pragma once
// The request events of the process-wide interaction recorder (the API
// client records every request there).

#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QString>

#include <variant>

namespace tolvane::test {

inline int requestRecords(const QString& path)
{
    int n = 0;
    for (const auto& e : InteractionRecorder::shared().recent())
        if (e.kind == InteractionKind::request && e.detail) {
            const InteractionDetailValue value = e.detail->value(QStringLiteral("path"));
            const auto* text = std::get_if<QString>(&value.value);
            n += text && *text == path;
        }
    return n;
}

/// The path of the newest request event of the process-wide recorder (empty
/// when it holds none). Robust where counts are not: the recorder keeps a
/// bounded ring, so an old event of the same path may drop out.
inline QString newestRequestPath()
{
    const auto events = InteractionRecorder::shared().recent();
    for (auto it = events.crbegin(); it != events.crend(); ++it)
        if (it->kind == InteractionKind::request && it->detail) {
            const InteractionDetailValue value = it->detail->value(QStringLiteral("path"));
            if (const auto* text = std::get_if<QString>(&value.value)) return *text;
        }
    return QString();
}

} // namespace tolvane::test
