#pragma once
// The "CLIs" page: for every machine of the fleet that can run sessions, its
// agent CLIs with badge, version and sign-in state, "Sign in" / "Sign in
// again" and a menu per row, and the sign-in card inline under the open row
// (auto start on; a finished sign-in reloads the list with a server refresh).
// The rows are a list model (`CLISignInRowModel`) painted by a delegate
// (`CLISignInRowDelegate`) in `CLISignInRowList`; the open row's card is a
// widget placed over its item and kept across reloads, so typed text stays.
// Above the machines the last-checked line (redrawn every 60 s on the clock)
// with "Check again"; "Loading…" while the first load has nothing; under
// them the load errors with "Try again". The list store is made when the page
// is first shown (painting the saved copy at once), loaded on every showing,
// and followed while the server refreshes. Main thread.
//
// Two forms: the list form (a titled page whose list scrolls) and the
// embedded form (a padded column of panels, one per machine, for a page that
// scrolls itself; with `embeddedScroll` the column scrolls on its own).
//
// Empty places for later work, hidden while empty: "Add or manage CLIs" above
// everything, the updates panel under it, "Settings for all CLIs" at the end
// (`setSlotContent`), and the update pill at the head of each row's pills
// (`Services::updatePill`, pressed: `updateRequested`).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/stores/clisignin/CLISignInListStore.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"
#include "TolvaneKit/views/clisignin/CLISignInRowDelegate.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class ActivitySpinner;
class CLISignInCard;
class CLISignInRowList;
class CLISignInRowModel;
class Clipboard;
class URLOpener;

class CLISignInSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 checkedLineTickMs = 60'000;

    struct Services {
        CLISignInListStore::Services list;
        URLOpener* opener = nullptr;
        Clipboard* clipboard = nullptr;
        /// The brand colour of a CLI kind (for its badge).
        std::function<QColor(const CLIKind&)> brand;
        /// The update pill's title of a row, first in its pills; none when
        /// unset or when it gives none.
        std::function<std::optional<QString>(const CLISignInRow&)> updatePill;
    };

    enum class Slot { addManage, updates, allSettings };
    enum class Form { list, embedded };

    CLISignInSettingsView(Services services, std::optional<CLISignInTarget> open = std::nullopt, QWidget* parent = nullptr);
    CLISignInSettingsView(Services services, std::optional<CLISignInTarget> open, Form form, bool embeddedScroll, QWidget* parent = nullptr);
    ~CLISignInSettingsView() override;

    /// None until the page was first shown.
    CLISignInListStore* store() const { return m_store; }
    /// The inline card of the open row, if any.
    CLISignInCard* openCard() const { return m_card; }
    Form form() const { return m_form; }
    CLISignInRowList* rowList() const { return m_rows; }
    CLISignInRowModel* rowModel() const { return m_model; }
    /// Puts `content` into `slot` (the page takes it; the slot's previous
    /// content is deleted) and shows the slot; null empties and hides it.
    void setSlotContent(Slot slot, QWidget* content);
    /// Paints the rows again (the update pills follow their own store).
    void refreshRows() { rebuildMachines(); }

Q_SIGNALS:
    /// The update pill of a row was pressed.
    void updateRequested(const CLISignInTarget& target);
    /// The list store was made (when the page was first shown).
    void storeMade();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void makeStore();
    void build(bool embeddedScroll);
    void rebuildMachines();
    void placeCard();
    void onPart(const QModelIndex& index, CLISignInRowDelegate::Part part, const QRect& where);
    void updateChecked();
    void updateLoading();
    void updateErrors();
    void followRefreshing();
    void startTicking();
    void reloadAfterSignIn();

    Services m_services;
    std::optional<CLISignInTarget> m_initialOpen;
    CLISignInListStore* m_store = nullptr;
    QWidget* slotBox(Slot slot) const;

    QWidget* m_addManageSlot = nullptr;
    QWidget* m_updatesSlot = nullptr;
    QWidget* m_allSettingsSlot = nullptr;
    QWidget* m_checked = nullptr;
    QLabel* m_checkedText = nullptr;
    ActivitySpinner* m_checkedSpinner = nullptr;
    QPushButton* m_checkAgain = nullptr;
    QWidget* m_loading = nullptr;
    Form m_form = Form::list;
    CLISignInRowModel* m_model = nullptr;
    CLISignInRowList* m_rows = nullptr;
    QPointer<QMenu> m_menu;
    QWidget* m_errorsBox = nullptr;
    QVBoxLayout* m_errorsLayout = nullptr;
    QPointer<CLISignInCard> m_card;
    std::optional<CLISignInTarget> m_cardTarget;
    std::optional<CancellationToken> m_follow;
    std::optional<CancellationToken> m_tick;
};

} // namespace tolvane
