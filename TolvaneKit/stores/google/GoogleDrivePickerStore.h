#pragma once
// The state behind the Google Drive picker of one open sheet: whether a
// Google account with Drive access is connected, the listing shown (Recent,
// My Drive, a folder or a search, page by page), the chosen files and the
// attach run that has the home server copy each chosen file into a session.
//
// Main thread only; nothing is kept. `changed` follows every real change
// (an equal write notifies nobody); `filesReset` and `filesAppended` say how
// the listing changed, so a list model can insert a page instead of
// rebuilding. Listings carry a generation: an answer that a newer listing,
// an attach run or an auth failure overtook is dropped without a word.
// Search text waits 280 ms after the last change on the injected clock
// (`submitSearch` loads at once). Every failure becomes one owner sentence
// in `error`, one "DROVANIX" log line and one "google_drive_picker_error"
// report through the error outbox; a cancelled request shows, logs and
// reports nothing. Work the store starts itself runs as owned tasks, which
// end when the store goes; an awaited operation whose store went drops its
// outcome.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/attachments/SessionAttachment.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/google/GoogleDriveFile.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class APIError;
class Clock;
class ConnectionsStore;
class ErrorOutbox;
class GoogleWebAuth;

class GoogleDrivePickerStore : public QObject {
    Q_OBJECT
public:
    enum class BrowseTab { recent, myDrive };
    /// "Recent", "My Drive": the tab's identity and title.
    static QString tabTitle(BrowseTab tab);
    static QList<BrowseTab> allTabs() { return {BrowseTab::recent, BrowseTab::myDrive}; }

    struct Services {
        /// The throttled error outbox; null: failures are only logged.
        ErrorOutbox* errors = nullptr;
        /// The search wait; null: the system clock.
        Clock* clock = nullptr;
        /// The sign-in window of the store's own connections store (null: the process's).
        GoogleWebAuth* webAuth = nullptr;
    };

    /// Takes `connections` (not owned) or, when null, makes its own over the same client.
    GoogleDrivePickerStore(APIClient client, Services services, ConnectionsStore* connections = nullptr,
                           QObject* parent = nullptr);
    ~GoogleDrivePickerStore() override;

    static constexpr qint64 searchWaitMs = 280;
    static constexpr const char* reportKind = "google_drive_picker_error";

    // ---- Observed state ----------------------------------------------------
    ConnectionsStore* connectionsStore() const { return m_connections; }
    BrowseTab tab() const { return m_tab; }
    const QString& searchQuery() const { return m_searchQuery; }
    const QList<GoogleDriveFolderCrumb>& folderStack() const { return m_folderStack; }
    const QList<GoogleDriveFile>& files() const { return m_files; }
    const std::optional<QString>& nextPageToken() const { return m_nextPageToken; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool checkingConnection() const { return m_checkingConnection; }
    bool statusLoadFailed() const { return m_statusLoadFailed; }
    bool isConnected() const { return m_isConnected; }
    quint64 browseGeneration() const { return m_browseGeneration; }
    const QStringList& selectedIDs() const { return m_selectedIDs; }
    const QHash<QString, GoogleDriveFile>& selectedFilesByID() const { return m_selectedFilesByID; }
    const QSet<QString>& failedFileIDs() const { return m_failedFileIDs; }
    bool attaching() const { return m_attaching; }
    bool lastAttachHadFailures() const { return m_lastAttachHadFailures; }
    bool lastAttachWasCancelled() const { return m_lastAttachWasCancelled; }
    const std::optional<QString>& error() const { return m_error; }
    /// A typed or submitted search that has not finished loading.
    bool isSearchPending() const { return m_searchPending; }
    Clock* clock() const { return m_clock; }

    // ---- Derived readings ----------------------------------------------------
    /// The last crumb; else "root" in My Drive; else none.
    std::optional<QString> currentFolderID() const;
    /// The search text trimmed; none when that leaves nothing.
    std::optional<QString> trimmedSearchQuery() const;
    int selectedCount() const { return int(m_selectedIDs.size()); }
    /// "Attach", or "Attach " + the count.
    QString attachButtonTitle() const;
    QList<GoogleDriveFile> selectedFiles() const;
    bool isSelected(const GoogleDriveFile& file) const { return m_selectedFilesByID.contains(file.id); }

    // ---- Browsing --------------------------------------------------------------
    QCoro::Task<void> loadInitial(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> connectGoogleDrive(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> selectTab(BrowseTab tab, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> openFolder(GoogleDriveFile file, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> navigateToRoot(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> navigateToCrumb(GoogleDriveFolderCrumb crumb, CancellationToken token = CancellationToken::none());
    QCoro::Task<void> loadFiles(bool reset, CancellationToken token = CancellationToken::none());
    /// Applies an "ok" listing answer at once: a first page replaces `files`,
    /// a further page adds the files not listed yet (what `loadFiles` does
    /// with a current answer).
    void applyListing(const GoogleDriveFilesResponse& answer, bool reset);

    /// The search field's text; unless attaching, a first page loads
    /// `searchWaitMs` after the last change.
    void setSearchQuery(const QString& text);
    /// Return (or clearing the field): cancels the wait and loads at once.
    void submitSearch();

    // ---- Selection and attaching ------------------------------------------------
    void toggleSelect(const GoogleDriveFile& file);
    void clearSelection();
    void cancelAttach();
    /// During a run: cancels it and answers false (stay open); else true (close).
    bool handleCancelOrStop();
    using AttachedHandler = std::function<void(const QList<SessionAttachment>&)>;
    /// Attaches the chosen files, hands what was made to `onAttached` in one
    /// call (never an empty one) and answers whether the sheet may close.
    QCoro::Task<bool> performAttach(SessionConversationTarget target, AttachedHandler onAttached,
                                    CancellationToken token = CancellationToken::none());
    /// The run itself; none when nothing was attached.
    QCoro::Task<std::optional<QList<SessionAttachment>>> attachSelected(SessionConversationTarget target,
                                                                        CancellationToken token = CancellationToken::none());

    /// Starts `body` as a task owned by the store (a tap of the sheet).
    void start(const QString& what, std::function<QCoro::Task<void>(GoogleDrivePickerStore*, CancellationToken)> body);

    // ---- Owner texts (GoogleDriveErrorText.cpp) -------------------------------------
    static QString plainDriveLoadErrorMessage(const std::optional<QString>& raw, bool authFailed);
    static QString plainDriveAccessErrorMessage(int status, const std::optional<QString>& raw, bool authFailed);
    static QString plainDriveAttachErrorMessage(const QString& fileName, const std::optional<QString>& raw,
                                                std::optional<int> status, bool authFailed);
    /// Does the text say in so many words that the Google sign-in is missing or expired?
    static bool isExplicitDriveAuthFailure(const QString& text);
    /// The one useful detail of a raw failure text (an envelope's "error",
    /// "message" or "detail", or the text itself); may be empty.
    static QString extractErrorDetail(const std::optional<QString>& raw);

Q_SIGNALS:
    void changed();
    /// `files` was replaced (a first page, or emptied for one).
    void filesReset();
    /// Rows from `first` on were added to `files`.
    void filesAppended(int first);

private:
    template <class T> void assign(T& field, T value)
    {
        if (field == value) return;
        field = std::move(value);
        Q_EMIT changed();
    }
    void setError(std::optional<QString> text) { assign(m_error, std::move(text)); }
    void setFiles(QList<GoogleDriveFile> files);
    void appendFiles(const QList<GoogleDriveFile>& page);
    void raiseGeneration();
    void markDisconnectedFromAuthFailure();
    void report(const QString& detail);
    /// The listing failure rows: text, auth decision, log line, report.
    void listingFailed(const APIError& error);
    void applyConnectionCheck();
    void restartSearchWait(bool immediate);
    void resetSelectionState();
    void dropSelected(const QString& id);

    APIClient m_client;
    Services m_services;
    std::unique_ptr<ConnectionsStore> m_ownedConnections;
    ConnectionsStore* m_connections = nullptr;
    Clock* m_clock = nullptr;

    BrowseTab m_tab = BrowseTab::recent;
    QString m_searchQuery;
    QList<GoogleDriveFolderCrumb> m_folderStack;
    QList<GoogleDriveFile> m_files;
    /// The ids of `m_files`, kept with it (a further page is checked against it).
    QSet<QString> m_listedIDs;
    std::optional<QString> m_nextPageToken;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_checkingConnection = false;
    bool m_statusLoadFailed = false;
    bool m_isConnected = false;
    quint64 m_browseGeneration = 0;
    QStringList m_selectedIDs;
    QHash<QString, GoogleDriveFile> m_selectedFilesByID;
    QSet<QString> m_failedFileIDs;
    bool m_attaching = false;
    bool m_lastAttachHadFailures = false;
    bool m_lastAttachWasCancelled = false;
    std::optional<QString> m_error;
    bool m_attachCancelled = false;
    bool m_searchPending = false;
    CancellationToken m_searchWait;
    quint64 m_searchWaitSerial = 0;
};

} // namespace tolvane
