#pragma once
// The saved terminal recordings as the settings player shows them: the list
// ("/api/recordings", its "ok" not consulted), opening one (its text read
// through the recording route and turned into output events off the main
// thread) and replaying the events in time into `output`: the first event at
// once, then each after the gap to the one before, capped at 1.2 s, waited
// on the injected clock. Pause keeps `output` and the position; restart
// rewinds without playing. A failure sets `error`, logs one line
// ("Recordings <load|open> failed: <text>") and sends one report (kind
// "settings_recordings_<load|open>_error") through the application's
// throttled outbox; the list or the selection stays.
//
// Each playback run owns a number: a cancelled run that wakes after a newer
// one started leaves the newer run's flag alone. An open answer for a
// recording no longer selected (or superseded by a newer open) is dropped.
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/recordings/RecordingOutputEvents.h"
#include "TolvaneKit/models/recordings/RecordingsResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;

class RecordingsStore final : public QObject {
    Q_OBJECT
public:
    using Recording = RecordingsResponse::Recording;
    using OutputEvent = RecordingOutputEvent;

    RecordingsStore(APIClient client, ErrorOutbox* errors, Clock* clock, QObject* parent = nullptr);

    const QList<Recording>& recordings() const { return m_recordings; }
    const std::optional<QString>& selectedFile() const { return m_selectedFile; }
    const QList<OutputEvent>& events() const { return m_events; }
    const QString& output() const { return m_output; }
    int eventIndex() const { return m_eventIndex; }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }

    void load();
    void open(const Recording& recording);
    /// Starts, resumes or pauses playback (nothing without events).
    void togglePlayback();
    /// Stops and rewinds to the first event without playing.
    void restartPlayback();

    QCoro::Task<void> loadNow(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> openNow(Recording recording, CancellationToken token = CancellationToken::none());

Q_SIGNALS:
    /// Any property but `output` changed.
    void changed();
    /// The list, the selection, events or the error changed (rows and player rebuilt).
    void listChanged();
    /// `text` was appended to `output`.
    void appended(const QString& text);
    /// `output` was emptied.
    void outputCleared();

private:
    struct PlayRun;
    QCoro::Task<void> playRemainingEvents(std::shared_ptr<PlayRun> run, CancellationToken token);
    QCoro::Task<void> fail(std::exception_ptr error, QString action);
    void stopPlayback();
    void clearOutput();

    APIClient m_client;
    ErrorOutbox* m_errors;
    Clock* m_clock;
    QList<Recording> m_recordings;
    std::optional<QString> m_selectedFile;
    QList<OutputEvent> m_events;
    QString m_output;
    int m_eventIndex = 0;
    bool m_isPlaying = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::shared_ptr<PlayRun> m_playback;
    quint64 m_openGeneration = 0;
    quint64 m_loadGeneration = 0;
    int m_loadsRunning = 0;
};

} // namespace tolvane
