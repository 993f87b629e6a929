/*
 * Works out the bitrates and frame size that fit a video into a byte limit, and turns whatever
 * goes wrong into one error type with a text and report fields. For sizing, bitrate comes first;
 * audioBitrate and maxLongSide take its result, and fitted applies the long side. For failures,
 * mapError picks the error to show, while failureCode takes domain and code from the original
 * cause. Both use the same search for interruptions, so they agree on what counts as one.
 */
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"

#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/networking/PlatformError.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tolvane {

namespace {

QString videoCompressionText(SessionVideoCompressionError::Case kind, qint64 bytes, qint64 limit, const QString& reason)
{
    using Case = SessionVideoCompressionError::Case;
    switch (kind) {
    case Case::stillTooLarge: return SessionAttachmentLimits::videoStillTooBigMessage(bytes, limit);
    case Case::tooLong:
        return SessionAttachmentLimits::videoTooLongMessage(limit, SessionVideoCappedExport::floorBitrate,
                                                            SessionVideoCappedExport::lowAudioBitrate);
    case Case::durationUnreadable: return SessionAttachmentLimits::videoDurationUnreadableMessage(limit);
    case Case::exportFailed: return QStringLiteral("This video could not be compressed: ") + reason;
    case Case::interrupted:
        return QStringLiteral(
            "Video compression stopped because Tolvane left the screen. Attach the video again and keep Tolvane open.");
    }
    return {};
}

// A code counts only together with its domain, since the same number can mean something else in
// another domain.
bool isInterruptionCode(const MediaError& error)
{
    using namespace SessionVideoCompressionRules;
    if (error.domain() == MediaError::mediaDomain)
        return error.code() == operationInterruptedCode || error.code() == mediaServicesWereResetCode;
    return error.domain() == MediaError::statusDomain && error.code() == statusInterruptedCode;
}

/// The interruption in the error's chain (breadth first, at most 12 errors), else none.
std::shared_ptr<MediaError> videoInterruptionIn(const std::exception& error)
{
    // A compression error has no chain to search, so its kind alone decides. An interrupted one
    // becomes a MediaError, which makes failureCode report the media domain and -11847 for it
    // instead of reportCode's 0.
    if (const auto* own = dynamic_cast<const SessionVideoCompressionError*>(&error)) {
        if (own->kind() != SessionVideoCompressionError::Case::interrupted) return nullptr;
        return std::make_shared<MediaError>(MediaError::mediaDomain,
                                            SessionVideoCompressionRules::operationInterruptedCode,
                                            QStringLiteral("The operation was interrupted."));
    }
    const auto* media = dynamic_cast<const MediaError*>(&error);
    if (!media) return nullptr;
    // The queue holds shared pointers but the caller's error is only a reference, so the first
    // entry is a copy. Its links still lead to the same underlying errors.
    std::deque<std::shared_ptr<MediaError>> queue{std::make_shared<MediaError>(*media)};
    int budget = SessionVideoCompressionRules::interruptionSearchBudget;
    while (!queue.empty() && budget > 0) {
        std::shared_ptr<MediaError> next = queue.front();
        queue.pop_front();
        // Null entries use up budget too. The budget also ends the search if errors link back to
        // each other in a loop.
        --budget;
        if (!next) continue;
        if (isInterruptionCode(*next)) return next;
        // The single underlying error is queued before the list, so it wins when both hold an
        // interruption at the same depth.
        if (next->underlying) queue.push_back(next->underlying);
        for (const auto& each : next->multiple) queue.push_back(each);
    }
    return nullptr;
}

} // namespace

// The base class is initialised before the members, so the text is built from `reason` before that
// string is moved into m_reason.
SessionVideoCompressionError::SessionVideoCompressionError(Case kind, qint64 bytes, qint64 limit, QString reason)
    : std::runtime_error(videoCompressionText(kind, bytes, limit, reason).toStdString())
    , m_case(kind)
    , m_bytes(bytes)
    , m_limit(limit)
    , m_reason(std::move(reason))
{
}

SessionVideoCompressionError SessionVideoCompressionError::stillTooLarge(qint64 bytes, qint64 limit)
{
    return {Case::stillTooLarge, bytes, limit, {}};
}

// Like the other factories, this passes 0 or an empty string for values its kind does not use, so
// two errors of the same kind and limit compare equal.
SessionVideoCompressionError SessionVideoCompressionError::tooLong(qint64 limit)
{
    return {Case::tooLong, 0, limit, {}};
}

SessionVideoCompressionError SessionVideoCompressionError::durationUnreadable(qint64 limit)
{
    return {Case::durationUnreadable, 0, limit, {}};
}

SessionVideoCompressionError SessionVideoCompressionError::exportFailed(const QString& reason)
{
    return {Case::exportFailed, 0, 0, reason};
}

SessionVideoCompressionError SessionVideoCompressionError::interrupted()
{
    return {Case::interrupted, 0, 0, {}};
}

QString SessionVideoCompressionError::errorDescription() const
{
    return QString::fromStdString(what());
}

QString SessionVideoCompressionError::reasonName() const
{
    switch (m_case) {
    case Case::stillTooLarge: return QStringLiteral("still_too_large");
    case Case::tooLong: return QStringLiteral("below_floor");
    case Case::durationUnreadable: return QStringLiteral("duration_unreadable");
    case Case::exportFailed: return QStringLiteral("export_failed");
    case Case::interrupted: return QStringLiteral("interrupted");
    }
    return {};
}

qint64 SessionVideoCompressionError::reportCode() const
{
    switch (m_case) {
    case Case::stillTooLarge: return -1;
    case Case::exportFailed: return -2;
    case Case::tooLong: return -3;
    case Case::durationUnreadable: return -4;
    // failureCode does not get this far for an interruption, because its search answers first with
    // the media error's code.
    case Case::interrupted: return 0;
    }
    return 0;
}

MediaError::MediaError(QString domain, qint64 code, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_domain(std::move(domain))
    , m_code(code)
{
}

// The order matters: a compression error keeps its kind and numbers, which the last step would
// reduce to exportFailed. Interruptions come next, so one wrapped inside another media error is
// still recognised.
SessionVideoCompressionError SessionVideoCompressionRules::mapError(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const SessionVideoCompressionError*>(&error)) return *own;
    if (videoInterruptionIn(error)) return SessionVideoCompressionError::interrupted();
    return SessionVideoCompressionError::exportFailed(PlatformErrors::userDescription(error));
}

// `error` must not be null, since rethrowing a null pointer is undefined; the overload with a
// fallback checks for that. Catching by reference keeps the exception's dynamic type, which the
// casts in the called overload need.
SessionVideoCompressionError SessionVideoCompressionRules::mapError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return mapError(e);
    } catch (...) {
        return SessionVideoCompressionError::exportFailed(QStringLiteral("unknown error"));
    }
}

SessionVideoCompressionError SessionVideoCompressionRules::mapError(std::exception_ptr error, const QString& fallback)
{
    if (!error) return SessionVideoCompressionError::exportFailed(fallback);
    return mapError(error);
}

bool SessionVideoCompressionRules::isInterrupted(const std::exception& error)
{
    return videoInterruptionIn(error) != nullptr;
}

VideoFailureCode SessionVideoCompressionRules::failureCode(const std::exception& error)
{
    // An interruption deeper in the chain wins over the outer error: an FFmpeg error wrapping
    // media code -11847 is reported with the inner domain and code.
    if (const std::shared_ptr<MediaError> found = videoInterruptionIn(error)) return {found->domain(), found->code()};
    if (const auto* own = dynamic_cast<const SessionVideoCompressionError*>(&error))
        return {QStringLiteral("SessionVideoCompressionError"), own->reportCode()};
    if (const auto* media = dynamic_cast<const MediaError*>(&error)) return {media->domain(), media->code()};
    const PlatformError platform = PlatformErrors::of(error);
    return {platform.domain, platform.code};
}

VideoFailureCode SessionVideoCompressionRules::failureCode(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return failureCode(e);
    } catch (...) {
        return {QStringLiteral("TolvaneKit.Error"), 0};
    }
}

qint64 SessionVideoCappedExport::bitrate(qint64 limit, double duration, bool hasAudio)
{
    // Anything shorter than a second is budgeted as one second, which also avoids a division by
    // zero.
    const double seconds = std::max(duration, 1.0);
    // The budget for video and audio together, with 15 percent of the limit left unspent. A limit
    // of 26,214,400 bytes over 60 seconds gives 2,970,965 bit/s.
    const auto total = qint64(std::trunc(double(limit) * 8.0 * headroom / seconds));
    if (!hasAudio) return total;
    if (total - audioBitrateHigh >= highAudioVideoBitrateThreshold) return total - audioBitrateHigh;
    // The cap keeps the result at 999,999 or less, so that audioBitrate picks the same low rate
    // that is subtracted here. At 26,214,400 bytes over 160 seconds the total is 1,114,112.
    // Without the cap the video would get 1,050,112, audioBitrate would answer 128,000, and the
    // two would exceed the total. With it the video gets 1,063,999 - 64,000 = 999,999.
    return std::min<qint64>(total, highAudioVideoBitrateThreshold + lowAudioBitrate - 1) - lowAudioBitrate;
}

qint64 SessionVideoCappedExport::audioBitrate(qint64 videoBitrate)
{
    return videoBitrate < highAudioVideoBitrateThreshold ? lowAudioBitrate : audioBitrateHigh;
}

int SessionVideoCappedExport::maxLongSide(qint64 videoBitrate)
{
    if (videoBitrate >= 600'000) return 1280;
    if (videoBitrate >= 300'000) return 960;
    return 640;
}

QSize SessionVideoCappedExport::fitted(QSize size, int maxLongSide)
{
    const int longSide = std::max(size.width(), size.height());
    const double s = longSide > maxLongSide ? double(maxLongSide) / double(longSide) : 1.0;
    // Halving, rounding and doubling gives an even number: 1920x1080 at 960 becomes 960x540. A
    // very thin frame such as 4000x2 at 640 would round to a height of 0, hence the minimum of 2.
    const auto side = [s](int value) { return std::max(2, 2 * int(std::round(double(value) * s / 2.0))); };
    return {side(size.width()), side(size.height())};
}

QString toString(SessionVideoCompressionStage stage)
{
    return stage == SessionVideoCompressionStage::pass1 ? QStringLiteral("pass1") : QStringLiteral("pass2");
}

QString SessionVideoCompressionFailureReport::detailLine() const
{
    return QStringLiteral("stage=") + toString(stage) + QStringLiteral(" size=") + sizeBucket + QStringLiteral(" reason=") +
           reason + QStringLiteral(" domain=") + errorDomain + QStringLiteral(" code=") + QString::number(errorCode);
}

SessionVideoCompressionFailureReport SessionVideoCompressionFailureReport::make(SessionVideoCompressionStage stage,
                                                                               qint64 sourceBytes,
                                                                               const SessionVideoCompressionError& thrown,
                                                                               const std::exception& cause)
{
    SessionVideoCompressionFailureReport report;
    report.stage = stage;
    report.sizeBucket = SessionVideoCompressionReports::sizeBucket(sourceBytes);
    // Domain and code come from the cause, the reason from the thrown error. An FFmpeg error with
    // code -5 that was mapped to exportFailed is reported as "export_failed", "FFmpeg" and -5.
    const VideoFailureCode code = SessionVideoCompressionRules::failureCode(cause);
    report.errorDomain = code.domain;
    report.errorCode = code.code;
    report.reason = thrown.reasonName();
    return report;
}

QString SessionVideoCompressionReports::sizeBucket(qint64 bytes)
{
    // Upper bounds are inclusive: 26,214,400 bytes is still "<=25MB", one byte more is "25-50MB".
    constexpr qint64 mib = 1'048'576;
    if (bytes <= 25 * mib) return QStringLiteral("<=25MB");
    if (bytes <= 50 * mib) return QStringLiteral("25-50MB");
    if (bytes <= 100 * mib) return QStringLiteral("50-100MB");
    if (bytes <= 250 * mib) return QStringLiteral("100-250MB");
    return QStringLiteral(">250MB");
}

} // namespace tolvane
