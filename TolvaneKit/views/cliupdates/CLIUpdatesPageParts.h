#pragma once
// What the CLI updates work puts on the "CLIs" page: one `CLIUpdatesStore`
// per page, the "CLI updates" card with its automatic-update controls in the
// updates place, the update pill of each row (its press updates that CLI on
// that machine), and the "Settings for all CLIs" row that opens the startup
// arguments page in a sheet. Each showing of the page loads the latest
// versions and the automatic-update setting (cancelled when it hides); a
// finished run reloads the page's list with a server refresh.
//
//     CLIUpdatesPageParts* parts = new CLIUpdatesPageParts(services);
//     pageServices.updatePill = parts->updatePill();
//     auto* page = new CLISignInSettingsView(pageServices, ...);
//     parts->attach(page);   // the page owns the parts from here
//
// Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

namespace tolvane {

class CLIUpdatesCardView;
class CLIUpdatesStore;
class Clock;
class ErrorOutbox;

class CLIUpdatesPageParts : public QObject {
    Q_OBJECT
public:
    struct Services {
        APIClient client;
        Clock* clock = nullptr;
        ErrorOutbox* errors = nullptr;
        std::function<QColor(const CLIKind&)> brand;
        std::optional<QString> highlightedSetting;
        /// The automatic-update block under the card, given the page's store;
        /// without it, the kit's own controls.
        std::function<QWidget*(CLIUpdatesStore*)> autoUpdateContent;
    };

    explicit CLIUpdatesPageParts(Services services);

    /// The page's update pill titles (for `CLISignInSettingsView::Services`).
    std::function<std::optional<QString>(const CLISignInRow&)> updatePill() const;
    /// Fills the page's places; the page becomes the parent.
    void attach(CLISignInSettingsView* page);

    CLIUpdatesStore* store() const { return m_store; }
    CLIUpdatesCardView* card() const { return m_card; }
    /// The open "Settings for all CLIs" sheet, if any.
    SheetWindow* allSettingsSheet() const { return m_sheet; }
    void openAllSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void matrixChanged();
    void loadOnShow();
    void updatePressed(const CLISignInTarget& target);

    Services m_services;
    CLIUpdatesStore* m_store;
    QPointer<CLISignInSettingsView> m_page;
    // The page as the watched object: compared without reading `m_page`,
    // whose downcast is wrong once the page's own destructor has run (its
    // base still sends events while it takes itself apart). The page owns
    // these parts, so it outlives them.
    const QObject* m_watched = nullptr;
    CLIUpdatesCardView* m_card = nullptr;
    QPointer<SheetWindow> m_sheet;
    std::optional<CancellationToken> m_appear;
};

} // namespace tolvane
