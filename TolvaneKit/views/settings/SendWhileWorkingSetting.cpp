/*
 * Shows a two-segment choice whose value lives in the account profile store, not in the row. A
 * click goes through choose(), which starts a save on the store; the store's profile, saving and
 * error signals then call refresh(), which sets the segments, the enabled state and the error line
 * from what the store holds. The row therefore corrects itself whenever the store changes, whoever
 * changed it.
 */
#include "TolvaneKit/views/settings/SendWhileWorkingSetting.h"

#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The size is relative to the label's own font: 10 points become 8.5.
QLabel* sendWhileWorkingCaption(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

} // namespace

// The text serves both as the saved profile value and as the end of each button's object name, so
// changing it affects both.
QString SendWhileWorkingSetting::rawValue(Choice choice)
{
    return choice == Choice::queue ? QStringLiteral("queue") : QStringLiteral("steer");
}

SendWhileWorkingSetting::Choice SendWhileWorkingSetting::fromProfileValue(const std::optional<QString>& value)
{
    // An empty optional never equals a string, so a missing value falls to Steer without a test of
    // its own. The match is case-sensitive: "Queue" also gives Steer.
    return value == QStringLiteral("queue") ? Choice::queue : Choice::steer;
}

SendWhileWorkingSetting::SendWhileWorkingSetting(AccountProfileStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new QLabel(title(), this));
    m_picker = new QWidget(this);
    m_picker->setObjectName(QStringLiteral("settings-send-while-working"));
    m_picker->setAccessibleName(title());
    auto* segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const auto addSegment = [&](Choice choice, const QString& text) {
        auto* button = new QPushButton(text, m_picker);
        button->setObjectName(QStringLiteral("settings-send-while-working-") + rawValue(choice));
        button->setAccessibleName(text);
        button->setCheckable(true);
        m_group->addButton(button);
        segments->addWidget(button);
        // Qt emits clicked for a user's press but not for setChecked(), so the redraw in refresh()
        // cannot start a save.
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        return button;
    };
    m_steer = addSegment(Choice::steer, QStringLiteral("Steer"));
    m_queue = addSegment(Choice::queue, QStringLiteral("Queue"));
    segments->addStretch(1);
    column->addWidget(m_picker);
    QLabel* help = sendWhileWorkingCaption(
        QStringLiteral("Steer types into the running turn. Queue waits until the turn ends. Stop turn is in the session ⋯ menu."),
        QStringLiteral("settings-send-while-working-help"), this);
    help->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(help);
    QFont caption = help->font();
    m_error = new DesignLabel(QString(), caption, SystemColors::red, this);
    m_error->setObjectName(QStringLiteral("settings-send-while-working-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);
    // With no store there is nothing to listen to, and the refresh() below leaves the row on Steer
    // and disabled.
    if (m_store) {
        connect(m_store, &AccountProfileStore::profileChanged, this, &SendWhileWorkingSetting::refresh);
        connect(m_store, &AccountProfileStore::savingChanged, this, &SendWhileWorkingSetting::refresh);
        connect(m_store, &AccountProfileStore::errorChanged, this, &SendWhileWorkingSetting::refresh);
    }
    refresh();
}

SendWhileWorkingSetting::Choice SendWhileWorkingSetting::shownChoice() const
{
    if (!m_store || !m_store->profile()) return Choice::steer;
    return fromProfileValue(m_store->profile()->sendWhileWorking);
}

bool SendWhileWorkingSetting::pickerEnabled() const
{
    return m_store && m_store->profile() && !m_store->saving();
}

QPushButton* SendWhileWorkingSetting::segment(Choice choice) const
{
    return choice == Choice::queue ? m_queue : m_steer;
}

void SendWhileWorkingSetting::choose(Choice choice)
{
    // The exclusive group has already checked the clicked button by the time this runs, so a
    // refused choice needs a redraw to put the mark back on the store's value.
    if (!pickerEnabled()) {
        refresh();
        return;
    }
    AccountProfilePatch patch;
    patch.sendWhileWorking = rawValue(choice);
    QPointer<AccountProfileStore> store = m_store;
    // The save belongs to the store, not to this row: closing Settings does not cancel it.
    OwnedTask::start(store.data(), QStringLiteral("send-while-working save"), [store, patch](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        auto saving = store->save(patch);
        co_await std::move(saving);
    });
    // Redraws from the store, so the marked segment is the one the store holds now, not simply the
    // one clicked.
    refresh();
}

void SendWhileWorkingSetting::refresh()
{
    const Choice shown = shownChoice();
    // In an exclusive group Qt ignores unchecking the checked button; checking the other one is
    // what moves the mark. Going from Steer to Queue, the first call does nothing and the second
    // checks Queue and clears Steer. Going back, the first call does both.
    m_steer->setChecked(shown == Choice::steer);
    m_queue->setChecked(shown == Choice::queue);
    m_picker->setEnabled(pickerEnabled());
    const std::optional<QString> error = m_store ? m_store->error() : std::nullopt;
    m_error->setText(error ? errorPrefix() + *error : QString());
    m_error->setVisible(error.has_value());
}

} // namespace tolvane
