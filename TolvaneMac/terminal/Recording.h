#pragma once
// Recorded terminal sessions kept by the home server (asciicast version 2:
// one JSON header line, then one JSON array per event), their short display
// names, the tolerant parser and the fetch of one recording's text.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

struct Asciicast {
    struct Event {
        double time = 0;
        QString data;
        bool operator==(const Event&) const = default;
    };

    int width = 80;
    int height = 24;
    QList<Event> events;

    /// Never fails: unusable lines are skipped, a missing size stays 80 × 24.
    static Asciicast parse(const QString& text);
    /// Last event time minus the first (0 when negative or without events).
    double recordedSeconds() const;
};

struct Recording {
    QString file;
    std::optional<qint64> size;
    std::optional<QString> modified;

    const QString& id() const { return file; }
    /// "build-server-20261217-083015.cast" gives "2026-12-17 08:30".
    QString shortName() const;

    /// "file" required; "size" and "modified" optional with their own types.
    static Recording fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const Recording&) const = default;
};
size_t qHash(const Recording& recording, size_t seed = 0);

namespace RecordingAPI {

inline constexpr double fetchTimeoutSeconds = 120;
inline constexpr const char* notTextBody = "recording is not text";

/// "/api/recordings/" and the file name as one escaped path segment ("/"
/// escaped too), the same route the settings player reads. Throws
/// APIError::badURL for "", ".", ".." and names holding a control character.
QString castPath(const QString& file);
/// GETs a recording's text from the home server and parses it. A body that
/// is not UTF-8 throws FleetError::http(200, "recording is not text").
QCoro::Task<Asciicast> recordingCast(QString file);

} // namespace RecordingAPI
} // namespace tolvane
