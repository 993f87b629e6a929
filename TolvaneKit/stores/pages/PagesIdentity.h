#pragma once
// The signed-in account as the pages feature sees it. `changed()` (when an
// account signs out or another takes its place) marks the page metadata
// cache stale at once, raises `generation`, posts
// "TolvanePagesIdentityDidChange" on the notification hub, and then clears
// the cache on the next turn of the main thread. Main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class NotificationHub;
class PageMetadataCache;

class PagesIdentity : public QObject {
    Q_OBJECT
public:
    static inline const QString didChangeNotice = QStringLiteral("TolvanePagesIdentityDidChange");

    PagesIdentity(NotificationHub* hub, PageMetadataCache* cache, QObject* parent = nullptr);

    void changed();
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void generationChanged(quint64 generation);

private:
    QPointer<NotificationHub> m_hub;
    QPointer<PageMetadataCache> m_cache;
    quint64 m_generation = 0;
};

} // namespace tolvane
