#pragma once
// A folder of error reports (one JSON file each) that survive crashes and
// restarts until a flush delivers them through the owner's post function,
// consulting the throttle for every report.

#include "TolvaneKit/diagnostics/NativeErrorEntry.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class NativeErrorThrottle;

class NativeErrorOutbox {
public:
    /// Delivers one report; returning normally means delivered, throwing means not.
    using Post = std::function<QCoro::Task<void>(NativeErrorEntry)>;
    using Note = std::function<void(const QString&)>;

    static constexpr int kMaxDetailCharacters = 20'000;
    static constexpr int kFilesPerFlush = 20;

    /// Creates nothing on disk. The default note writes one "DROVANIX " line.
    NativeErrorOutbox(QString directory, std::shared_ptr<NativeErrorThrottle> throttle, Post post,
                      Note note = {}, Clock* clock = nullptr);

    /// Writes one report file; true when the report is on disk (now, or
    /// already under the same key). Callable from any thread.
    bool enqueue(const QString& kind, const QString& build, const QString& detail,
                 const std::optional<QString>& idempotencyKey = std::nullopt);

    /// Delivers up to 20 queued reports in file-name order, stopping at the
    /// first failed post. A flush while another runs returns at once.
    /// Runs on the main thread; throws nothing.
    QCoro::Task<void> flush();

    const QString& directory() const { return m_dir; }
    static QString stableFileSuffix(const QString& key);

private:
    QString m_dir;
    std::shared_ptr<NativeErrorThrottle> m_throttle;
    Post m_post;
    Note m_note;
    Clock* m_clock;
    std::shared_ptr<bool> m_flushing;
};

} // namespace tolvane
