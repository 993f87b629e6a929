/*
 * Fetches icon pictures over the network and keeps the outcome for each address in `m_entries`,
 * keyed by its fully encoded form. `image` is the way in: an unknown address goes to `start`,
 * whose reply handlers collect the bytes until the load ends with a decoded picture or in `fail`.
 * An entry leaves `loading` once, and both ends emit `finished`, after which `image` and `state`
 * give the outcome.
 */
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkReply>

namespace tolvane {

RailCLIIconLoader::RailCLIIconLoader(URLSession* session, QObject* parent) : QObject(parent), m_session(session) {}

bool RailCLIIconLoader::isAllowed(const QUrl& url) { return ServerOrigin::isAllowedServerURL(url); }

std::optional<QUrl> RailCLIIconLoader::address(const HarnessProfile& profile)
{
    if (!profile.iconUrl || profile.iconUrl->isEmpty()) return std::nullopt;
    // Strict parsing makes a malformed address invalid instead of repairing it, so it cannot take
    // the loopback route; `iconURL` then decides, and its answer must still pass `isAllowed`.
    const QUrl raw(*profile.iconUrl, QUrl::StrictMode);
    if (raw.isValid() && raw.scheme() == QLatin1String("http") && ServerOrigin::isLoopbackHost(raw.host()))
        return raw;
    std::optional<QUrl> resolved = profile.iconURL();
    if (resolved && !isAllowed(*resolved)) return std::nullopt;
    return resolved;
}

std::optional<QImage> RailCLIIconLoader::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes) return std::nullopt;
    // `QBuffer` wants a pointer to a mutable array; the copy shares its data with `bytes` as long
    // as nothing writes to it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader's allocation limit is one for the whole process (an attachment's
    // photo needs more than an icon): the icon is bounded by its size instead.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxPixelSide || size.height() > maxPixelSide)) return std::nullopt;
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(allocationLimitMB) * 1024 * 1024)
        return std::nullopt;
    if (size.isValid()) reader.setScaledSize(size);
    QImage image = reader.read();
    // A format that does not report its size up front skips the checks above, so the decoded image
    // is measured too.
    if (image.isNull() || image.width() > maxPixelSide || image.height() > maxPixelSide) return std::nullopt;
    return image;
}

std::optional<QImage> RailCLIIconLoader::image(const QUrl& url)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        // `start` inserts into the hash, which may invalidate `it`, and it can fail at once,
        // emitting `finished` before this call returns.
        start(url);
        return std::nullopt;
    }
    if (it->state == State::loaded) return it->image;
    return std::nullopt;
}

std::optional<RailCLIIconLoader::State> RailCLIIconLoader::state(const QUrl& url) const
{
    const auto it = m_entries.constFind(url.toString(QUrl::FullyEncoded));
    if (it == m_entries.constEnd()) return std::nullopt;
    return it->state;
}

void RailCLIIconLoader::fail(const QString& key, QNetworkReply* reply)
{
    Entry& entry = m_entries[key];
    if (entry.state != State::loading) return;
    // The state changes before `abort`, because aborting emits the reply's `finished` at once;
    // that handler then sees an ended entry and only releases the reply.
    entry.state = State::failed;
    entry.bytes.clear();
    if (reply) reply->abort();
    Q_EMIT finished(QUrl(key));
}

void RailCLIIconLoader::start(const QUrl& url)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    // Entered before the checks, so that a refused address is remembered too and `fail` finds an
    // entry still loading.
    m_entries.insert(key, Entry{});
    if (!isAllowed(url) || !m_session) {
        fail(key, nullptr);
        return;
    }
    URLRequest request;
    request.url = url;
    request.method = "GET";
    request.timeoutMs = 15000;
    request.deadlineMs = deadlineMs;
    QNetworkReply* reply = m_session->start(request);
    if (!reply) {
        fail(key, nullptr);
        return;
    }
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, key, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the load early; without the header the byte count
        // below decides.
        if (length.isValid() && length.toLongLong() > maxBytes) fail(key, reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, key, reply] {
        Entry& entry = m_entries[key];
        if (entry.state != State::loading) return;
        // Reads at most one byte past the limit, enough to notice an oversized body: with
        // 1,048,000 bytes held, at most 577 more are taken.
        entry.bytes += reply->read(maxBytes + 1 - entry.bytes.size());
        if (entry.bytes.size() > maxBytes) fail(key, reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] {
        reply->deleteLater();
        Entry& entry = m_entries[key];
        if (entry.state != State::loading) return;
        entry.bytes += reply->read(maxBytes + 1 - entry.bytes.size());
        const int status = URLSession::headOf(reply).statusCode;
        if (URLSession::failureOf(reply) || status < 200 || status >= 300 || entry.bytes.size() > maxBytes) {
            fail(key, nullptr);
            return;
        }
        std::optional<QImage> image = decode(entry.bytes);
        entry.bytes.clear();
        if (!image) {
            Log::failure(QStringLiteral("CLI icon did not decode"));
            fail(key, nullptr);
            return;
        }
        entry.state = State::loaded;
        entry.image = *image;
        Q_EMIT finished(QUrl(key));
    });
}

} // namespace tolvane
