/*
 * Turns byte counts into whole megabytes and builds the sentences for files and videos that do not
 * fit. The messages share one rounding helper, so a size and its limit are rounded alike, and the
 * video length estimate feeds the too-long text. The exception keeps the raw byte counts and
 * rebuilds its QString text from them on request.
 */
#include "TolvaneKit/models/SessionAttachmentLimits.h"

#include <cmath>

namespace tolvane {

namespace SessionAttachmentLimits {

namespace {
constexpr qint64 kMebibyte = 1'048'576;

QString mb(qint64 bytes)
{
    return QString::number(megabytes(bytes));
}
} // namespace

qint64 megabytes(qint64 bytes)
{
    // Integer ceiling: exact where a floating-point division could round.
    // (Division truncates towards zero, which is the ceiling for negatives.)
    if (bytes <= 0) return bytes / kMebibyte;
    // 26,214,400 bytes give 25, and one byte more gives 26. Testing the remainder avoids adding to
    // `bytes` first, which could overflow near the maximum.
    return bytes / kMebibyte + (bytes % kMebibyte != 0 ? 1 : 0);
}

QString tooBigMessage(std::optional<qint64> bytes, qint64 limit)
{
    if (!bytes) return QStringLiteral("This file is too big. The limit is ") + mb(limit) + QStringLiteral(" MB.");
    return QStringLiteral("This file is too big (") + mb(*bytes) + QStringLiteral(" MB). The limit is ") + mb(limit) +
           QStringLiteral(" MB.");
}

QString videoStillTooBigMessage(qint64 bytes, qint64 limit)
{
    return QStringLiteral("This video is ") + mb(bytes) + QStringLiteral(" MB after compressing. The limit is ") + mb(limit) +
           QStringLiteral(" MB.");
}

qint64 maxVideoMinutes(qint64 limit, qint64 floorBitrate, qint64 audioBitrate)
{
    // Summed as doubles so that two large rates cannot overflow; the minimum of 1 keeps the
    // divisor positive.
    const double total = std::max<double>(double(floorBitrate) + double(audioBitrate), 1.0);
    // Eight bits per byte, with only 85% of the limit counted. For 26,214,400 bytes at a total
    // rate of 1,000,000 this is about 178 seconds, which truncates to 2 minutes.
    const double seconds = double(limit) * 8.0 * 0.85 / total;
    const double minutes = std::trunc(seconds / 60.0);
    if (!std::isfinite(minutes) || minutes < 1.0) return 1;
    // Capped so that the cast below stays within qint64.
    if (minutes > 1e15) return qint64(1e15);
    return qint64(minutes);
}

QString videoTooLongMessage(qint64 limit, qint64 floorBitrate, qint64 audioBitrate)
{
    return QStringLiteral("This video is too long to send. Videos up to about ") +
           QString::number(maxVideoMinutes(limit, floorBitrate, audioBitrate)) + QStringLiteral(" minutes fit the ") +
           mb(limit) + QStringLiteral(" MB limit. Trim it and try again.");
}

QString videoDurationUnreadableMessage(qint64 limit)
{
    return QStringLiteral("Tolvane could not read this video's length, so it could not shrink it under ") + mb(limit) +
           QStringLiteral(" MB.");
}

} // namespace SessionAttachmentLimits

SessionAttachmentTooBigError::SessionAttachmentTooBigError(qint64 bytes, qint64 limit)
    : std::runtime_error(SessionAttachmentLimits::tooBigMessage(bytes, limit).toStdString())
    , m_bytes(bytes)
    , m_limit(limit)
{
}

QString SessionAttachmentTooBigError::errorDescription() const
{
    return SessionAttachmentLimits::tooBigMessage(m_bytes, m_limit);
}

} // namespace tolvane
