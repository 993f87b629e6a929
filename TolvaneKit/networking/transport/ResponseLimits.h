#pragma once
// How large an answer may be, by the family of its route, and how long a
// request may take overall. The URL session stops reading an answer past its
// limit (`URLError::dataLengthExceedsMaximum`) and ends a request at its
// deadline (`URLError::timedOut`) however steadily bytes trickle in.

#include "TolvaneKit/models/SessionAttachmentLimits.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QStringView>

namespace tolvane {

struct URLRequest;

namespace ResponseLimits {

enum class Family {
    answer,     // the answer to a change (send, stop, save, ...): a small JSON object
    page,       // any read: conversation pages, session and machine lists, catalogues
    attachment, // "/api/home/chat/attachment": one attachment's bytes at most
    download,   // session files, terminal recordings and speed-test payloads
};

inline constexpr qint64 MiB = 1024 * 1024;
inline constexpr qint64 answerBytes = 8 * MiB;
inline constexpr qint64 pageBytes = 16 * MiB; // one page holds any event the live stream can carry
inline constexpr qint64 attachmentBytes = SessionAttachmentLimits::chatBytes;
inline constexpr qint64 downloadBytes = 64 * MiB;
/// One message (and one frame) of a terminal's socket: output arrives in
/// small pieces, so anything near this is a server gone wrong; the socket
/// refuses it at the frame's head and closes instead of holding it.
inline constexpr qint64 terminalMessageBytes = 8 * MiB;

/// The family of a request by its URL path (without query) and method.
Family familyOf(QStringView path, QByteArrayView method);
qint64 limitOf(Family family);
/// The request's own limit, else its family's.
qint64 bodyLimit(const URLRequest& request);

/// The idle time-out a request without one gets (as the platform's default).
inline constexpr qint64 defaultIdleMs = 60'000;
/// Time past the idle time-out that a request may take overall.
inline constexpr qint64 deadlineGraceMs = 30'000;
/// The slowest transfer rate a deadline allows for: a body to send (and an
/// attachment or download to receive) adds its size at this rate.
inline constexpr qint64 slowestBytesPerSecond = 64 * 1024;

/// The request's own deadline, else its idle time-out (or `fallbackIdleMs`,
/// else `defaultIdleMs`) plus the grace, plus the bytes that may travel at
/// the slowest rate.
qint64 deadlineMs(const URLRequest& request, std::optional<qint64> fallbackIdleMs = std::nullopt);

} // namespace ResponseLimits

} // namespace tolvane
