#pragma once
// The Google Drive picker of one session: a sheet that owns its picker store
// (and through it its own connections store) and shows one of three faces:
// "Checking Google Drive…" while the connection is checked, the connect card
// while Drive is not connected, and the browser: the search field (the
// store waits 280 ms after the last keystroke; Return searches at once), the
// header, the file list and "Load more files", and the selection bar whose
// attach button hands the created attachments to the caller in one call and
// closes the sheet once every chosen file was attached.
//
// While an attach runs the sheet refuses Escape and the close button and its
// Cancel reads "Stop" (it stops the run); an attach still running when the
// sheet goes is cancelled. A Google sign-in return address posted on the
// notification hub ("Tolvane.googleConnectionCallbackURL", a URL) is applied
// to the sheet's connections store; an accepted one checks again.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QListView;
class QStackedWidget;

namespace tolvane {

class Clipboard;
class FilterableKeyboardNavigationModifier;
class FilterableSearchBar;
class GoogleDriveConnectCard;
class GoogleDriveFileModel;
class GoogleDriveFileRow;
class GoogleDriveSelectionBar;
class GoogleWebAuth;
class NotificationHub;
class RailCLIIconLoader;
class SheetWindow;
class TNPillButton;
class URLSession;

class GoogleDrivePickerSheet : public QWidget {
    Q_OBJECT
public:
    struct Services {
        /// The store's outbox and clock, and the sign-in window (null: the
        /// process's, found when a sign-in starts).
        GoogleDrivePickerStore::Services store;
        /// Sign-in return addresses; null: none arrive.
        NotificationHub* notifications = nullptr;
        /// The connect card's Copy; null: nothing is copied.
        Clipboard* clipboard = nullptr;
    };
    static constexpr const char* callbackNotification = "Tolvane.googleConnectionCallbackURL";

    GoogleDrivePickerSheet(SessionConversationTarget target, APIClient client, Services services,
                           GoogleDrivePickerStore::AttachedHandler onAttached, QWidget* parent = nullptr);
    ~GoogleDrivePickerSheet() override;

    /// Makes the sheet and shows it over `window` (at least 560 × 500, 620 × 560
    /// at first); the window is deleted when it closes.
    static SheetWindow* present(SessionConversationTarget target, APIClient client, Services services,
                                GoogleDrivePickerStore::AttachedHandler onAttached, QWidget* window);

    GoogleDrivePickerStore* store() const { return m_store.get(); }
    QListView* fileList() const { return m_list; }
    GoogleDriveFileModel* fileModel() const { return m_model; }
    GoogleDriveFileRow* rowDelegate() const { return m_row; }
    /// The connect card on screen (null while another face shows).
    GoogleDriveConnectCard* connectCard() const { return m_card; }
    /// 0 checking, 1 connect card, 2 browser.
    int face() const;
    /// A click on a row, or Return on it.
    void activateFile(const GoogleDriveFile& file);
    /// The row the arrow keys moved to (drawn like the others) and whether
    /// the owner has moved it since the filter was last cleared.
    qsizetype keyboardRow() const { return m_activeIndex; }
    bool keyboardRowActive() const { return m_highlightActive; }

    static constexpr int kMinimumWidth = 560;
    static constexpr int kMinimumHeight = 500;
    static constexpr int kIdealWidth = 620;
    static constexpr int kIdealHeight = 560;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void attach();
    void dismiss();
    QWidget* buildBrowser();
    /// One Return, from the search field or the list: a changed query (or
    /// one still loading) searches at once, else the arrowed row is picked.
    FilterableReturnAction handleReturn(bool focused);
    bool rowEnabled(qsizetype row) const;
    void resetKeyboardRow();

    SessionConversationTarget m_target;
    GoogleDrivePickerStore::AttachedHandler m_onAttached;
    Services m_services;
    std::unique_ptr<GoogleWebAuth> m_signIn;
    std::unique_ptr<GoogleDrivePickerStore> m_store;
    std::unique_ptr<URLSession> m_thumbnailSession;
    RailCLIIconLoader* m_thumbnails = nullptr;
    bool m_started = false;

    TNPillButton* m_cancel = nullptr;
    QStackedWidget* m_faces = nullptr;
    QWidget* m_cardHolder = nullptr;
    GoogleDriveConnectCard* m_card = nullptr;
    FilterableSearchBar* m_search = nullptr;
    QStackedWidget* m_listFaces = nullptr;
    QLabel* m_listMessage = nullptr;
    QListView* m_list = nullptr;
    GoogleDriveFileModel* m_model = nullptr;
    GoogleDriveFileRow* m_row = nullptr;
    TNPillButton* m_loadMore = nullptr;
    GoogleDriveSelectionBar* m_bar = nullptr;

    FilterableKeyboardNavigationModifier* m_keys = nullptr;
    FilterableReturnCoordinator m_returns;
    qsizetype m_activeIndex = 0;
    bool m_highlightActive = false;
    bool m_searchFocused = false;
    bool m_searchWasPending = false;
    QString m_lastSubmitted;
};

} // namespace tolvane
