#pragma once
// The rules of on-device video shrinking, all pure:
// - `SessionVideoCompressionError`: every failure of a compression, with the
//   owner's text, its reason name and the report code;
// - `MediaError`: an error of the media library (domain "FFmpeg" and the
//   AVERROR code) that may hold underlying errors;
// - `SessionVideoCompressionRules`: mapping any error to a compression error,
//   finding a media interruption in an error chain, and the domain and code a
//   failure is reported with;
// - `SessionVideoCappedExport`: the bitrate budget of a byte limit over a
//   duration and the encoded frame size;
// - `SessionVideoCompressionFailureReport`: what a failed run reports.

#include <QtCore/QSize>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tolvane {

class SessionVideoCompressionError : public std::runtime_error {
public:
    enum class Case { stillTooLarge, tooLong, durationUnreadable, exportFailed, interrupted };

    static SessionVideoCompressionError stillTooLarge(qint64 bytes, qint64 limit);
    static SessionVideoCompressionError tooLong(qint64 limit);
    static SessionVideoCompressionError durationUnreadable(qint64 limit);
    static SessionVideoCompressionError exportFailed(const QString& reason);
    static SessionVideoCompressionError interrupted();

    Case kind() const { return m_case; }
    qint64 bytes() const { return m_bytes; }
    qint64 limit() const { return m_limit; }
    const QString& reason() const { return m_reason; }
    /// The owner's text.
    QString errorDescription() const;
    /// "still_too_large", "below_floor", "duration_unreadable", "export_failed", "interrupted".
    QString reasonName() const;
    /// -1 still too large, -2 export failed, -3 too long, -4 duration unreadable (0 interrupted).
    qint64 reportCode() const;

    friend bool operator==(const SessionVideoCompressionError& a, const SessionVideoCompressionError& b)
    {
        return a.m_case == b.m_case && a.m_bytes == b.m_bytes && a.m_limit == b.m_limit && a.m_reason == b.m_reason;
    }

private:
    SessionVideoCompressionError(Case kind, qint64 bytes, qint64 limit, QString reason);
    Case m_case;
    qint64 m_bytes;
    qint64 m_limit;
    QString m_reason;
};

/// An error of the media library or the system beneath it.
class MediaError : public std::runtime_error {
public:
    inline static const QString ffmpegDomain = QStringLiteral("FFmpeg");
    inline static const QString mediaDomain = QStringLiteral("AVFoundationErrorDomain");
    inline static const QString statusDomain = QStringLiteral("NSOSStatusErrorDomain");

    MediaError(QString domain, qint64 code, const QString& description);
    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

    /// The one underlying error, and any further list of them.
    std::shared_ptr<MediaError> underlying;
    std::vector<std::shared_ptr<MediaError>> multiple;

private:
    QString m_domain;
    qint64 m_code;
};

/// The domain and code a failure is reported with.
struct VideoFailureCode {
    QString domain;
    qint64 code = 0;
    bool operator==(const VideoFailureCode&) const = default;
};

namespace SessionVideoCompressionRules {

inline constexpr qint64 operationInterruptedCode = -11847;
inline constexpr qint64 mediaServicesWereResetCode = -11819;
inline constexpr qint64 statusInterruptedCode = -12903;
/// At most this many errors of a chain are examined.
inline constexpr int interruptionSearchBudget = 12;

/// A compression error unchanged; an interruption found in the chain:
/// `interrupted`; else `exportFailed` with the error's text.
SessionVideoCompressionError mapError(const std::exception& error);
SessionVideoCompressionError mapError(std::exception_ptr error);
/// No error: `exportFailed(fallback)`; else `mapError`.
SessionVideoCompressionError mapError(std::exception_ptr error, const QString& fallback);
/// Whether an interruption is found within the first 12 errors of the chain.
bool isInterrupted(const std::exception& error);
/// The domain and code of a failure, from the error as it was thrown.
VideoFailureCode failureCode(const std::exception& error);
VideoFailureCode failureCode(std::exception_ptr error);

} // namespace SessionVideoCompressionRules

namespace SessionVideoCappedExport {

inline constexpr qint64 floorBitrate = 120'000;
inline constexpr double headroom = 0.85;
inline constexpr qint64 audioBitrateHigh = 128'000;
inline constexpr qint64 lowAudioBitrate = 64'000;
inline constexpr qint64 highAudioVideoBitrateThreshold = 1'000'000;
inline constexpr int maxLongSideLimit = 1280;

/// The video bitrate that fits `limit` bytes over `duration` seconds (at
/// least one), leaving room for the audio when there is any. May be below
/// the floor, even negative.
qint64 bitrate(qint64 limit, double duration, bool hasAudio);
/// 64,000 below 1,000,000 bit/s of video, else 128,000.
qint64 audioBitrate(qint64 videoBitrate);
/// 1280 from 600,000 bit/s, 960 from 300,000, else 640.
int maxLongSide(qint64 videoBitrate);
/// `size` scaled (never enlarged) so its long side is at most `maxLongSide`,
/// both sides even and at least 2.
QSize fitted(QSize size, int maxLongSide);

} // namespace SessionVideoCappedExport

enum class SessionVideoCompressionStage { pass1, pass2 };
QString toString(SessionVideoCompressionStage stage);

struct SessionVideoCompressionFailureReport {
    inline static const QString compressKind = QStringLiteral("video_compress_error");

    QString kind = compressKind;
    SessionVideoCompressionStage stage = SessionVideoCompressionStage::pass1;
    QString sizeBucket;
    QString errorDomain;
    qint64 errorCode = 0;
    QString reason;

    /// "stage=… size=… reason=… domain=… code=…".
    QString detailLine() const;
    /// The report of a run that failed at `stage` on a source of
    /// `sourceBytes`, throwing `thrown` because of `cause` (the error the
    /// step threw, or `thrown` itself for the run's own verdicts).
    static SessionVideoCompressionFailureReport make(SessionVideoCompressionStage stage, qint64 sourceBytes,
                                                     const SessionVideoCompressionError& thrown,
                                                     const std::exception& cause);
    bool operator==(const SessionVideoCompressionFailureReport&) const = default;
};

namespace SessionVideoCompressionReports {
/// "<=25MB", "25-50MB", "50-100MB", "100-250MB" or ">250MB" (bounds in MiB).
QString sizeBucket(qint64 bytes);
} // namespace SessionVideoCompressionReports

} // namespace tolvane
