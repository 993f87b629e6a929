#pragma once
// What a rail row opens: its action card (from "⋯", from the context menu's
// kill entry with the kill confirmation open, or after a restart the server
// refused because the session works), its context menu, the archive
// confirmation, the clean-up, RUDEZ and share-link sheets, and its status
// line. Each opening builds the row's `MacSessionActionPerformer` afresh from
// the organizer's row, the sidebar's actions and the continuity store; the
// row's callbacks land here.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sessionactions/MacSessionActionPerformer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <memory>


namespace tolvane {

class AppContext;
class ContinuityStore;
class FleetSidebarList;
class SessionTagsStore;
class URLSession;

class FleetSidebarRowActions : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget* host = nullptr;
        FleetSidebarList* list = nullptr;
        AppContext* context = nullptr;
        ContinuityStore* continuity = nullptr;
        /// The sidebar's row actions (built at each use).
        std::function<MacOrganizerActions()> actions;
        std::function<APIClient()> makeClient;
    };

    explicit FleetSidebarRowActions(Parts parts, QObject* parent = nullptr);
    ~FleetSidebarRowActions() override;

    /// The row's performer with the row's callbacks; none for a key not listed.
    std::optional<MacSessionActionPerformer> performerFor(const QString& key);

    /// Fills the row callbacks and facilities of a performer for `key`.
    void decorate(MacSessionActionPerformer& performer, const QString& key);
    /// Opens the row's card beside the row (kill confirmation open when asked).
    void showCard(const QString& key, bool confirmKill = false);
    /// Opens the row's context menu at `globalPos`.
    void showContextMenu(const QString& key, const QPoint& globalPos);
    /// Asks to confirm archiving the row's session.
    void confirmArchive(const QString& key);

    MacSessionActionCard* card() const { return m_card; }
    const QString& cardKey() const { return m_cardKey; }
    QMenu* contextMenu() const { return m_menu; }
    QMessageBox* archiveConfirmation() const { return m_archive; }
    SheetWindow* sheet() const { return m_sheet; }
    void closeCard();

private:
    void presentSheet(QWidget* frame);
    void showCleanup(const QString& key);
    void showRudez(const QString& key);
    void showShareLink(const QString& key);

    Parts m_parts;
    std::unique_ptr<URLSession> m_session;
    SessionTagsStore* m_tags = nullptr;
    QPointer<MacSessionActionCard> m_card;
    QString m_cardKey;
    QPointer<QMenu> m_menu;
    QPointer<QMessageBox> m_archive;
    QPointer<SheetWindow> m_sheet;
};

} // namespace tolvane
