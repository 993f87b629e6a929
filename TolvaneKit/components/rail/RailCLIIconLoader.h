#pragma once
// The pictures of CLIs that the harness catalogue points to ("iconUrl"),
// loaded once per address for the filter tiles.
//
// Safe by construction: an address is fetched only over https (plain http
// only for a loopback host); the request carries no cookie or other
// credential (the URL session keeps no cookie jar and nothing is added);
// an answer larger than 1 MiB is cut off and refused; the picture is decoded
// with an allocation limit and a size limit. An address that fails any of
// these, answers with an error or does not decode is remembered as failed and
// never asked again; its tile keeps the terminal symbol. Main thread only.

#include "TolvaneKit/models/HarnessProfile.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>

class QNetworkReply;

namespace tolvane {

class URLSession;

class RailCLIIconLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 1024 * 1024;
    /// An icon arrives within this however steadily its bytes trickle in.
    static constexpr qint64 deadlineMs = 30000;
    /// Decoding may allocate at most this many megabytes.
    static constexpr int allocationLimitMB = 16;
    static constexpr int maxPixelSide = 1024;

    enum class State { loading, loaded, failed };

    /// Fetches on `session` (not owned; it must outlive the loader).
    explicit RailCLIIconLoader(URLSession* session, QObject* parent = nullptr);

    /// The address to fetch for a profile's "iconUrl": an absolute http
    /// address on a loopback host as it is, else the https address the
    /// catalogue resolves; none for anything else.
    static std::optional<QUrl> address(const HarnessProfile& profile);
    /// https, or http on a loopback host.
    static bool isAllowed(const QUrl& url);
    /// The picture of answer bytes, within the size and allocation limits.
    static std::optional<QImage> decode(const QByteArray& bytes);

    /// The loaded picture, starting the one load of `url` when it was never
    /// asked; none while it loads and after it failed.
    std::optional<QImage> image(const QUrl& url);
    std::optional<State> state(const QUrl& url) const;

Q_SIGNALS:
    /// A load ended (loaded or failed).
    void finished(const QUrl& url);

private:
    void start(const QUrl& url);
    void fail(const QString& key, QNetworkReply* reply);

    struct Entry {
        State state = State::loading;
        QImage image;
        QByteArray bytes;
    };
    URLSession* m_session;
    QHash<QString, Entry> m_entries;
};

} // namespace tolvane
