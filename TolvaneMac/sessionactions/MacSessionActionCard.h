#pragma once
// The card that lists everything the owner can do to one session: a header
// (the title, or Back and a sub-list's title, and the close button, also
// Escape), a divider and the performer's actions on the kit's filterable list
// ("Filter actions", "No matches"), 300 points wide, the list area fixed to
// the height the rules give. Choosing an item with children enters its
// sub-list; "Kill session" opens the inline kill confirmation (Kill acts 200
// ms later, after closing when the card closes on choose); "Copy session ID"
// copies at once and shows "Copied!", closing 900 ms later; any other item
// closes (when asked to) and is performed 200 ms later. The delayed work runs
// on the injected clock in a task owned by the application object holding a
// copy of the performer, never the card. With a header context the header
// menu's own items are added and go to `onHeaderAction`.
//
// A session waiting to restart into a newer CLI version lists its update
// actions ("Restart now" or "Cancel queued restart", and "Update this session
// automatically") first, in a section titled with the update's detail, as
// the row's context menu does.
//
// A restart the server refused because the session works shows the busy
// prompt under the last shown restart row's place; a prompt seen while the
// card was shown is dropped when the card goes away.

#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/models/sessionactions/SessionRestartOutcome.h"
#include "TolvaneMac/sessionactions/MacSessionActionCardRules.h"
#include "TolvaneMac/sessionactions/MacSessionActionPerformer.h"

#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QAbstractButton;
class QVBoxLayout;

namespace tolvane {

class Clock;
class FilterableListContainerBase;
class SessionRestartBusyConfirm;

class MacSessionActionCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int chooseDelayMs = 200;

    struct Options {
        QString title;
        MacSessionActionPerformer performer;
        bool closesOnChoose = true;
        bool startConfirmingKill = false;
        std::optional<SessionRestartAvailability> availability;
        std::optional<SessionHeaderMenuContext> headerContext;
        std::function<void(const SessionActionID&)> onHeaderAction;
        std::function<void()> onClose;
        Clock* clock = nullptr;
    };

    explicit MacSessionActionCard(Options options, QWidget* parent = nullptr);
    ~MacSessionActionCard() override;

    /// Shows the card as a popup beside `anchor` (global coordinates).
    void popUp(const QRect& anchor);

    /// The item whose children are listed, if any.
    const std::optional<SessionActionItem>& step() const { return m_step; }
    bool confirmingKill() const { return m_confirmingKill; }
    bool copied() const { return m_copied; }
    const std::optional<SessionRestartAvailability>& availability() const { return m_availability; }
    const std::optional<SessionHeaderMenuContext>& headerContext() const { return m_context; }
    /// The sections of the current list, unfiltered.
    QList<QList<SessionActionItem>> sections() const;
    /// The rows shown now (after the filter).
    QList<SessionActionItem> shownItems() const;
    /// The fixed height of the list area.
    int listHeight() const;
    FilterableListContainerBase* list() const { return m_list; }
    /// The pending busy restart shown under the restart row, if any.
    SessionRestartBusyConfirm* busyPrompt() const { return m_busy; }
    QWidget* killConfirmation() const { return m_killConfirm; }

    /// Picks an item as a click or Return would (disabled items are skipped).
    void choose(const SessionActionItem& item);
    void goBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildList();
    void refresh();
    void updateConfirmations();
    void close();
    void loadAvailability();
    void delayed(std::function<void(const MacSessionActionPerformer&)> act);
    std::optional<SessionRestartBusy> pendingBusy() const;
    /// The update section's title while the session waits to restart into a newer CLI.
    std::optional<QString> updateHeader() const;

    Options m_options;
    std::optional<SessionRestartAvailability> m_availability;
    std::optional<SessionActionItem> m_step;
    bool m_confirmingKill = false;
    bool m_showedBusy = false;
    bool m_copied = false;
    bool m_busyKnown = false;
    std::optional<SessionHeaderMenuContext> m_context;
    QAbstractButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_listBox = nullptr;
    FilterableListContainerBase* m_list = nullptr;
    QWidget* m_killConfirm = nullptr;
    SessionRestartBusyConfirm* m_busy = nullptr;
    QWidget* m_progress = nullptr;
};

} // namespace tolvane
