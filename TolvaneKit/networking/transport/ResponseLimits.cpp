/*
 * Picks a byte limit and an overall deadline for a request. Path and method choose a family, the
 * family gives the default limit, and usable values set on the request take precedence. The
 * deadline counts the limit of attachments and downloads as bytes still to travel, so raising such
 * a limit can also lengthen the deadline.
 */
#include "TolvaneKit/networking/transport/ResponseLimits.h"

#include "TolvaneKit/networking/transport/URLRequest.h"

#include <algorithm>

namespace tolvane::ResponseLimits {

Family familyOf(QStringView path, QByteArrayView method)
{
    if (path == u"/api/home/chat/attachment") return Family::attachment;
    if (path.startsWith(u"/api/home/session-file") || path.startsWith(u"/api/home/diagnostics/speedtest/payload")
        || path.startsWith(u"/api/recordings/"))
        return Family::download;
    const bool read = method.compare("GET", Qt::CaseInsensitive) == 0 || method.compare("HEAD", Qt::CaseInsensitive) == 0;
    return read ? Family::page : Family::answer;
}

qint64 limitOf(Family family)
{
    switch (family) {
    case Family::answer: return answerBytes;
    case Family::page: return pageBytes;
    case Family::attachment: return attachmentBytes;
    case Family::download: return downloadBytes;
    }
    return answerBytes;
}

qint64 bodyLimit(const URLRequest& request)
{
    // Zero is a valid limit; an absent or negative one falls back to the family.
    if (request.maxBodyBytes && *request.maxBodyBytes >= 0) return *request.maxBodyBytes;
    return limitOf(familyOf(request.url.path(), request.method));
}

qint64 deadlineMs(const URLRequest& request, std::optional<qint64> fallbackIdleMs)
{
    if (request.deadlineMs && *request.deadlineMs > 0) return *request.deadlineMs;
    qint64 idle = request.timeoutMs.value_or(fallbackIdleMs.value_or(defaultIdleMs));
    if (idle <= 0) idle = defaultIdleMs;
    qint64 travelling = request.body ? request.body->size() : 0;
    const Family family = familyOf(request.url.path(), request.method);
    if (family == Family::attachment || family == Family::download) travelling += bodyLimit(request);
    // A 64 MiB download without a body adds 1,024,000 ms here; with the default idle time and the
    // grace that makes 1,114,000 ms, well under the cap.
    const qint64 transferMs = travelling * 1000 / slowestBytesPerSecond;
    constexpr qint64 kMostMs = 24LL * 3600 * 1000;
    return std::min(kMostMs, idle + deadlineGraceMs + transferMs);
}

} // namespace tolvane::ResponseLimits
