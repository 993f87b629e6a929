#pragma once
// The sheet in which the owner manages the public links of one session: it
// lists them (address, state, Copy, Revoke), creates one with the chosen
// expiry (7 days to begin with), copies an address to the clipboard and
// revokes a link without asking. It talks to the server only through its
// three injected operations; `Service::live` binds them to `ShareLinkAPI`.
// The newest-started list wins; a failure shows as the status line and keeps
// the cards. Tokens never reach a log line.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/sharing/ShareLink.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class Clipboard;
class URLSession;
struct OrganizedSession;

class ShareLinkSheet : public QWidget {
    Q_OBJECT
public:
    struct Service {
        std::function<QCoro::Task<QList<ShareLink>>()> list;
        std::function<QCoro::Task<QString>(ShareLinkExpiry)> create;
        std::function<QCoro::Task<void>(QString)> revoke;
        /// `ShareLinkAPI` over `client` and `session` (not owned; must outlive every call).
        static Service live(APIClient client, URLSession* session, SessionTagIdentity identity, QString title);
    };

    /// `webOrigin` prefixes the link addresses; `clipboard` may be null (Copy then only shows its line).
    ShareLinkSheet(QString title, Service service, QUrl webOrigin, Clipboard* clipboard, QWidget* parent = nullptr);

    /// The sheet of one organised rail row, with the live service.
    static ShareLinkSheet* forRow(const OrganizedSession& row, APIClient client, URLSession* session, QUrl webOrigin,
                                  Clipboard* clipboard, QWidget* parent = nullptr);

    // State, for hosts and tests.
    ShareLinkExpiry expiry() const { return m_expiry; }
    const QList<ShareLink>& links() const { return m_links; }
    const QString& status() const { return m_status; }
    bool busy() const { return m_busy; }
    bool loaded() const { return m_loaded; }

    void setExpiry(ShareLinkExpiry expiry);
    void refresh();
    void create();
    void copy(const ShareLink& link);
    void revoke(const QString& token);

Q_SIGNALS:
    void closeRequested();
    /// A list, create or revoke ended (either way).
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> listNow(CancellationToken token);
    void rebuildCards();
    void updateView();

    QString m_title;
    Service m_service;
    QUrl m_webOrigin;
    Clipboard* m_clipboard;
    ShareLinkExpiry m_expiry = ShareLinkExpiry::week;
    QList<ShareLink> m_links;
    QString m_status;
    bool m_busy = false;
    bool m_loaded = false;
    bool m_shownOnce = false;
    quint64 m_listGeneration = 0;

    QWidget* m_picker = nullptr;
    QPushButton* m_create = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
};

} // namespace tolvane
