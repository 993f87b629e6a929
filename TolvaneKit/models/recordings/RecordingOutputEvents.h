#pragma once
// The output of a saved terminal recording (asciicast version 2: a header
// line, then one [time, code, data] array per line) as the settings player
// replays it. Only "o" events count; each keeps the position of its line
// among the non-empty lines after the header, so ids can have gaps. Lines
// ending in CR LF read like LF lines. The data is cleaned of colour and
// cursor sequences (ESC "[" ... letter), titles (ESC "]" ... BEL) and
// keypad/charset switches (ESC "=", ">", "(", ")" and at most one letter or
// digit), each removal followed by dropping every carriage return. Pure;
// safe on any thread.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct RecordingOutputEvent {
    int id = 0;
    double time = 0;
    QString text;
    bool operator==(const RecordingOutputEvent&) const = default;
};

namespace RecordingOutputEvents {

/// Every output event of `text` in file order; unusable lines are skipped.
/// The common line, `[number, "code", "data"]`, is read directly; any other
/// goes through `fromLine`, with the same result.
QList<RecordingOutputEvent> fromText(const QString& text);
/// One event line read by the JSON document reader (none when it is no output event).
std::optional<RecordingOutputEvent> fromLine(QStringView line, int id);
/// The cleaning above applied to one event's data.
QString cleaned(const QString& data);
/// The wait before the event after one at `time` when the next is at
/// `next`: the gap capped at 1.2 s; none for 0, a negative gap or NaN.
qint64 waitMs(double time, double next);

} // namespace RecordingOutputEvents
} // namespace tolvane
