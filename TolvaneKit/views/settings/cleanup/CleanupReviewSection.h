#pragma once
// "Needs your review (N)": the helpers the clean-up leaves to the owner. Each
// row shows its title (else its agent id), machine · cli · status, the
// server's reason, and "Keep" ("Kept" once pinned), "Delete now…" (only for
// a saved conversation the CLI can delete and a helper that is not running)
// and "Open parent" (when it has one), with its result text under it.
// "Delete now…" asks first ("Delete this saved conversation?"); only "Back up
// and delete" sends. Open parent hands the parent's web app address to the
// window's link router and says so when nothing took it. Server texts are
// plain text. Reads and writes `CleanupRetentionStore`. Main thread.

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class CleanupRetentionStore;
class TolvaneLinkRouter;
struct CleanupAgent;

class CleanupReviewSection final : public QWidget {
    Q_OBJECT
public:
    /// `router` gives the window's link router when Open parent is pressed (none: nothing opens links).
    using RouterProvider = std::function<TolvaneLinkRouter*()>;
    CleanupReviewSection(CleanupRetentionStore* store, RouterProvider router, QWidget* parent = nullptr);

    /// The open delete confirmation, or null.
    QMessageBox* confirmation() const { return m_confirmation; }

    /// Follows the store (the pane calls it on every change).
    void refresh();

    static QString parentFailureText() { return QStringLiteral("Parent conversation could not open on this device."); }

private:
    struct RowWidgets {
        QWidget* box = nullptr;
        QLabel* title = nullptr;
        QLabel* detail = nullptr;
        QLabel* reason = nullptr;
        QPushButton* keep = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* parent = nullptr;
        QLabel* status = nullptr;
    };
    void rebuildRows();
    void fillRow(const RowWidgets& widgets, const CleanupAgent& row);
    void openParent(const CleanupAgent& row);
    void showConfirmation();

    QPointer<CleanupRetentionStore> m_store;
    RouterProvider m_router;
    QLabel* m_heading;
    QLabel* m_empty;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rowsLayout;
    QPointer<QMessageBox> m_confirmation;
    QList<RowWidgets> m_rows;
    QString m_shownRowsKey;
};

} // namespace tolvane
