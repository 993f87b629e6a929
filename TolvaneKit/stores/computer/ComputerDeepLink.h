#pragma once
// The request to show a remote computer: a notification or a link asks for
// a slot (1, 2 or 3), and it waits here until a Computer screen takes it,
// at most 60 seconds. Also counts the Computer screens that are open. Every
// request is told (`requested`), also one for the slot already pending;
// `pendingSlotChanged` only when the pending slot changes. One per
// application context; main thread.

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

namespace tolvane {

class ComputerDeepLink : public QObject {
    Q_OBJECT
public:
    /// How long a request waits for a Computer screen.
    static constexpr qint64 holdSeconds = 60;

    explicit ComputerDeepLink(QObject* parent = nullptr) : QObject(parent) {}

    /// The slot a notification asks for: with the key "openComputer", its
    /// value's text read by `ComputerSlot::fromText`; without it none.
    static std::optional<int> slot(const QVariantMap& pushUserInfo);
    /// The slot a link asks for: an app link (`isAppLink`) whose query has an
    /// item "openComputer" with a value, read by `ComputerSlot::fromText`
    /// (an empty value gives 1); none otherwise.
    static std::optional<int> slot(const QUrl& url);
    /// The app's own scheme "tolvane" (any case), or https without a user name
    /// on the web app host or the CLI download host (hosts compared in lower case).
    static bool isAppLink(const QUrl& url);
    /// The CLI download host (`EndpointContract::cliDownloadHost`).
    static QString cliDownloadHost();

    /// Keeps `slot` (1, 2 or 3; anything else 1) as the pending slot, asked at `now`.
    void request(int slot, const QDateTime& now);
    /// Hands out and clears the pending slot: the slot when it was asked at
    /// most 60 seconds before `now` (or after it), none when older or none pending.
    std::optional<int> take(const QDateTime& now);
    /// When `url` asks for a slot, requests it at `now` and returns true.
    bool handle(const QUrl& url, const QDateTime& now);

    const std::optional<int>& pendingSlot() const { return m_pendingSlot; }
    /// When the pending slot was last asked for; invalid (the distant past) before that.
    const QDateTime& requestedAt() const { return m_requestedAt; }

    /// Computer screens shown right now; they add and remove themselves.
    int openViews() const { return m_openViews; }
    void viewOpened();
    void viewClosed();

Q_SIGNALS:
    void requested(int slot);
    void pendingSlotChanged();
    void openViewsChanged();

private:
    void setPendingSlot(std::optional<int> slot);

    std::optional<int> m_pendingSlot;
    QDateTime m_requestedAt;
    int m_openViews = 0;
};

/// The add-a-computer link: scheme "tolvane" and host "add-computer", both
/// compared in lower case; path and query do not matter.
namespace AddComputerDeepLink {
bool matches(const QUrl& url);
}

} // namespace tolvane
