/*
 * Shows the helper message mode as a row of exclusive buttons and saves a pick to the account
 * profile. The store is the single source of what is shown: choose() sends a patch, and refresh(),
 * run by the store's signals and after each pick, sets the buttons from shownMode(). The buttons
 * follow the order of HelperMessagesModes::allCases(), which segment() relies on to find one by
 * its mode.
 */
#include "TolvaneKit/views/settings/HelperMessagesSetting.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

HelperMessagesSetting::HelperMessagesSetting(AccountProfileStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new QLabel(QStringLiteral("Show helper messages"), this));
    m_picker = new QWidget(this);
    m_picker->setObjectName(QStringLiteral("settings-helper-messages"));
    m_picker->setAccessibleName(QStringLiteral("Show helper messages"));
    auto* segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (HelperMessagesMode mode : HelperMessagesModes::allCases()) {
        auto* button = new QPushButton(HelperMessagesModes::title(mode), m_picker);
        button->setObjectName(QStringLiteral("settings-helper-messages-") + HelperMessagesModes::rawValue(mode));
        button->setCheckable(true);
        m_group->addButton(button);
        segments->addWidget(button);
        m_segments.append(button);
        // Listens to clicked, not toggled: setChecked() in refresh() emits toggled but never
        // clicked, so showing the store's value cannot start another save.
        connect(button, &QPushButton::clicked, this, [this, mode] { choose(mode); });
    }
    segments->addStretch(1);
    column->addWidget(m_picker);
    auto* help = new QLabel(QStringLiteral("Messages from other sessions and helpers: one line each (Collapsed), in full "
                                           "(Expanded), or removed from the chat (Hidden). They stay in the rail and the "
                                           "helper inbox."),
                            this);
    help->setObjectName(QStringLiteral("settings-helper-messages-help"));
    help->setWordWrap(true);
    QFont small = help->font();
    // Scaled from the inherited size rather than fixed: a 10 point font gives 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    help->setFont(small);
    help->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(help);
    // Without a store there is nothing to follow; the refresh() below then shows collapsed in a
    // disabled picker.
    if (m_store) {
        connect(m_store, &AccountProfileStore::profileChanged, this, &HelperMessagesSetting::refresh);
        connect(m_store, &AccountProfileStore::savingChanged, this, &HelperMessagesSetting::refresh);
    }
    refresh();
}

HelperMessagesMode HelperMessagesSetting::shownMode() const
{
    if (!m_store || !m_store->profile()) return HelperMessagesMode::collapsed;
    return HelperMessagesModes::fromProfileValue(m_store->profile()->helperMessages);
}

bool HelperMessagesSetting::pickerEnabled() const
{
    return m_store && m_store->profile() && !m_store->saving();
}

// Looks up the mode's position in allCases() and takes the button at the same index. Returns null
// for an unknown mode or when there are fewer buttons than modes.
QPushButton* HelperMessagesSetting::segment(HelperMessagesMode mode) const
{
    const qsizetype i = HelperMessagesModes::allCases().indexOf(mode);
    return i >= 0 && i < m_segments.size() ? m_segments.at(i) : nullptr;
}

// Refuses a choice while the picker is disabled, so no second save starts while one runs, even
// when called directly. The refresh() on that path matters because a click has already checked the
// pressed button, and the display must go back to the store's mode.
void HelperMessagesSetting::choose(HelperMessagesMode mode)
{
    if (!pickerEnabled()) {
        refresh();
        return;
    }
    AccountProfilePatch patch;
    patch.helperMessages = HelperMessagesModes::rawValue(mode);
    // A guarded pointer for the task, which may begin after the store has been destroyed. The
    // pickerEnabled() check above has already ruled out a null store for the start call.
    QPointer<AccountProfileStore> store = m_store;
    // The save belongs to the store, not to this control: it is not cancelled
    // when the settings window closes.
    OwnedTask::start(store.data(), QStringLiteral("helper messages save"), [store, patch](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        auto saving = store->save(patch);
        co_await std::move(saving);
    });
    refresh();
}

void HelperMessagesSetting::refresh()
{
    const HelperMessagesMode shown = shownMode();
    // The group is exclusive, so Qt ignores unchecking the button that is currently checked;
    // checking the shown one is what releases it. The order of the loop therefore doesn't matter.
    for (HelperMessagesMode mode : HelperMessagesModes::allCases())
        if (QPushButton* b = segment(mode)) b->setChecked(mode == shown);
    m_picker->setEnabled(pickerEnabled());
}

} // namespace tolvane
