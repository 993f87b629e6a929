/*
 * Maps the origin of a session's output to its wire word and its display text, and back from the
 * wire word. fromString compares against toString instead of keeping its own table, and decode
 * turns a miss there into a JSON failure.
 */
#include "TolvaneKit/models/sessions/SessionTailSource.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane::SessionTailSources {

QString toString(SessionTailSource source)
{
    switch (source) {
    case SessionTailSource::pane: return QStringLiteral("pane");
    case SessionTailSource::transcript: return QStringLiteral("transcript");
    case SessionTailSource::none: return QStringLiteral("none");
    }
    // Reached only by a value outside the three enumerators, so that the function still returns
    // something defined.
    return QStringLiteral("none");
}

std::optional<SessionTailSource> fromString(const QString& raw)
{
    // A new enumerator must be added to this list too, or decode would refuse its word.
    for (const SessionTailSource s : {SessionTailSource::pane, SessionTailSource::transcript, SessionTailSource::none})
        if (raw == toString(s)) return s;
    return std::nullopt;
}

QString displayName(SessionTailSource source)
{
    switch (source) {
    case SessionTailSource::pane: return QStringLiteral("Live pane");
    case SessionTailSource::transcript: return QStringLiteral("Saved history snapshot \u2014 not a live screen");
    case SessionTailSource::none: return QStringLiteral("No output");
    }
    return QStringLiteral("No output");
}

SessionTailSource decode(const QJsonValue& value, const QString& path)
{
    const std::optional<SessionTailSource> source = fromString(json::decodeString(value, path));
    if (!source) json::fail(path, QStringLiteral("expected \"pane\", \"transcript\" or \"none\""));
    return *source;
}

} // namespace tolvane::SessionTailSources
