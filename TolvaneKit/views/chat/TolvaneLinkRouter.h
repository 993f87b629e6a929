#pragma once
// Where a link clicked in agent or server text goes: the app's own
// "tolvane:" links are routed inside (`routed`), web and mail links open
// outside through the URL opener, and every other scheme ("file:" among
// them) is refused (`refused`), never handed to the desktop.

#include <QtCore/QObject>
#include <QtCore/QUrl>

namespace tolvane {

class URLOpener;

class TolvaneLinkRouter final : public QObject {
    Q_OBJECT
public:
    explicit TolvaneLinkRouter(URLOpener* opener, QObject* parent = nullptr);

    enum class Outcome { routedInside, openedOutside, refused };
    /// The outcome a link gets (pure).
    static Outcome classify(const QUrl& url);
    /// Opens or routes the link; false when it was refused.
    bool open(const QUrl& url);

Q_SIGNALS:
    void routed(const QUrl& url);
    void refused(const QUrl& url);

private:
    URLOpener* m_opener;
};

} // namespace tolvane
