#pragma once
// The "Shared links" pane of the Workspace settings: every public link of the
// account with its session's title and CLI, its address (selectable) and its
// state, Revoke on each active link and "Revoke all" after a confirming
// second press ("Confirm revoke all", with "This removes every active public
// link." shown until that press). It loads each time it is shown; a failed
// load keeps the rows under the red error line.

#include "TolvaneKit/models/sharing/WorkspaceShareLink.h"

#include <QtCore/QUrl>
#include <QtWidgets/QScrollArea>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class SharedLinksStore;
class TNPillButton;

class SharedLinksView final : public QScrollArea {
    Q_OBJECT
public:
    /// `store` is not owned when it has a parent; `webOrigin` prefixes the addresses.
    SharedLinksView(SharedLinksStore* store, QUrl webOrigin, QWidget* parent = nullptr);

    SharedLinksStore* store() const { return m_store; }
    bool confirmingAll() const { return m_confirmingAll; }
    /// The revoke-all button's press (the first only asks, the second sends).
    void pressRevokeAll();

    /// As tall as its content: inside another scrolling page it never scrolls on its own.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();
    void updateView();

    SharedLinksStore* m_store;
    QUrl m_webOrigin;
    bool m_confirmingAll = false;
    std::optional<QList<WorkspaceShareLink>> m_shownLinks;

    TNPillButton* m_refresh = nullptr;
    TNPillButton* m_revokeAll = nullptr;
    TNPillButton* m_confirmAll = nullptr;
    QLabel* m_warning = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
};

} // namespace tolvane
