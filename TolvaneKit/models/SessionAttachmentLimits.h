#pragma once
// Byte limits of attachments and the owner's texts for files and videos that
// do not fit. Sizes are shown in whole megabytes, rounded up.

#include <QtCore/QString>

#include <optional>
#include <stdexcept>

namespace tolvane {

namespace SessionAttachmentLimits {

/// The largest chat attachment: 25 MB (25 x 1,048,576 bytes).
inline constexpr qint64 chatBytes = 26'214'400;

/// Bytes to whole megabytes, rounded up.
qint64 megabytes(qint64 bytes);
/// "This file is too big (N MB). The limit is L MB." or, without a size,
/// "This file is too big. The limit is L MB."
QString tooBigMessage(std::optional<qint64> bytes, qint64 limit);
QString videoStillTooBigMessage(qint64 bytes, qint64 limit);
/// Whole minutes of video that fit `limit` at the given bit rates (at least 1).
qint64 maxVideoMinutes(qint64 limit, qint64 floorBitrate, qint64 audioBitrate);
QString videoTooLongMessage(qint64 limit, qint64 floorBitrate, qint64 audioBitrate);
QString videoDurationUnreadableMessage(qint64 limit);

} // namespace SessionAttachmentLimits

/// A file that is over a limit; its text is `tooBigMessage(bytes, limit)`.
class SessionAttachmentTooBigError : public std::runtime_error {
public:
    SessionAttachmentTooBigError(qint64 bytes, qint64 limit);
    qint64 bytes() const { return m_bytes; }
    qint64 limit() const { return m_limit; }
    QString errorDescription() const;
    friend bool operator==(const SessionAttachmentTooBigError& a, const SessionAttachmentTooBigError& b)
    {
        return a.m_bytes == b.m_bytes && a.m_limit == b.m_limit;
    }

private:
    qint64 m_bytes;
    qint64 m_limit;
};

} // namespace tolvane
