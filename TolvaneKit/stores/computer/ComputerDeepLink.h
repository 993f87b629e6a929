#pragma once
// The request to show a remote computer: a notification or a link asks for
// a slot (1, 2 or 3), and the computer views, which watch this object, open
// it. Every request is told, also one for the slot already pending. One per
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
    explicit ComputerDeepLink(QObject* parent = nullptr) : QObject(parent) {}

    /// The slot a notification asks for: with the key "openComputer", its
    /// value's text trimmed as 1, 2 or 3, anything else 1; without it none.
    static std::optional<int> slot(const QVariantMap& pushUserInfo);
    /// The slot a link asks for: an app link (`isAppLink`) whose query has an
    /// item "openComputer" with a value, trimmed of spaces and tabs and read
    /// as 1, 2 or 3 (anything else 1); none otherwise.
    static std::optional<int> slot(const QUrl& url);
    /// The app's own scheme "tolvane", or https without a user name on the
    /// web app host or the CLI download host (hosts compared in lower case).
    static bool isAppLink(const QUrl& url);
    /// "get.tolvane.com": where the CLI is downloaded from.
    static QString cliDownloadHost();

    /// Keeps `slot` (1, 2 or 3; anything else 1) as the pending slot.
    void request(int slot, const QDateTime& now);

    const std::optional<int>& pendingSlot() const { return m_pendingSlot; }
    const QDateTime& requestedAt() const { return m_requestedAt; }

Q_SIGNALS:
    void requested(int slot);

private:
    std::optional<int> m_pendingSlot;
    QDateTime m_requestedAt;
};

/// The add-a-computer link: scheme "tolvane" and host "add-computer", both
/// compared in lower case.
namespace AddComputerDeepLink {
bool matches(const QUrl& url);
}

} // namespace tolvane
