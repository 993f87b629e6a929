/*
 * Lays out the whole clean-up pane over one store and keeps it in step with it. Showing the pane
 * calls load(), user actions call the store, and the store's changed signal leads to refresh(),
 * which writes the policy, errors, status and enabled states into the widgets and then refreshes
 * both sections. Because refresh() also moves the switches and steppers, m_refreshing marks that
 * time so their handlers do not mistake it for user input.
 */
#include "TolvaneKit/views/settings/cleanup/CleanupRetentionSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/settings/InlineSettingsError.h"
#include "TolvaneKit/views/settings/cleanup/CleanupLook.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewSection.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Returns the wrapper, which is what belongs in the layout; callers keep their own pointer to the
// control inside. One setting id may be used for several wrappers, as the automatic switch and the
// save button do.
QWidget* cleanupLit(const QString& settingID, QWidget* content)
{
    return new SettingsV2SettingHighlight(settingID, content, std::nullopt);
}

/// A stepper of whole days or hours, changed only by stepping.
QSpinBox* cleanupStepper(const QString& name, QWidget* parent)
{
    auto* stepper = new QSpinBox(parent);
    stepper->setObjectName(name);
    // setValue() clamps to this range, so a policy value above the maximum is displayed as the
    // maximum.
    stepper->setRange(0, int(CleanupRetentionStore::maxStepperValue));
    stepper->setSingleStep(1);
    // QSpinBox keeps its editor as a child QLineEdit. Making only that read-only stops typing
    // while the arrows still step, so no half-typed number reaches valueChanged.
    if (auto* field = stepper->findChild<QLineEdit*>()) field->setReadOnly(true);
    stepper->setMinimumWidth(110);
    return stepper;
}

} // namespace

// The store must be a non-null heap object that nothing else deletes, because the pane becomes its
// parent. The widgets are created before the connections and the closing refresh(), which touches
// nearly all of them.
CleanupRetentionSettingsView::CleanupRetentionSettingsView(CleanupRetentionStore* store,
                                                           CleanupReviewSection::RouterProvider router, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("cleanup-retention-pane"));
    // From here on the store is destroyed with the pane. As it becomes a child before the widgets
    // do, it also goes before them, which the null checks in handlers and sections allow for.
    store->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    m_reload = new QPushButton(QStringLiteral("Reload"), this);
    m_reload->setObjectName(QStringLiteral("cleanup-reload"));
    header->addWidget(m_reload);
    column->addLayout(header);
    column->addWidget(CleanupLook::label(QStringLiteral("Choose how finished helpers are kept. Tolvane previews changes before it "
                                                        "deletes saved conversations."),
                                         FilterableLook::subheadline(), this, true));
    m_loadingLine = CleanupLook::label(QStringLiteral("Loading cleanup settings\u2026"), FilterableLook::subheadline(), this, true);
    m_loadingLine->setObjectName(QStringLiteral("cleanup-loading"));
    column->addWidget(m_loadingLine);
    m_error = new InlineSettingsError(this);
    m_error->setObjectName(QStringLiteral("cleanup-inline-error"));
    m_error->hide();
    column->addWidget(m_error);

    // Automatic clean-up.
    auto* automatic = new QWidget(this);
    auto* automaticColumn = new QVBoxLayout(automatic);
    automaticColumn->setContentsMargins(0, 0, 0, 0);
    automaticColumn->setSpacing(12);
    automaticColumn->addWidget(CleanupLook::heading(QStringLiteral("Automatic clean-up"), automatic));
    automaticColumn->addWidget(CleanupLook::label(
        QStringLiteral("A helper is removed only after its parent marked it done, the retention period passed, and it is not "
                       "running. Blocked, waiting, and under-review helpers are kept. A backup is made first."),
        FilterableLook::subheadline(), automatic, true));
    m_autoApply = new AccentSwitch(QStringLiteral("Remove other finished helpers automatically"), automatic);
    m_autoApply->setObjectName(QStringLiteral("cleanup-auto-apply"));
    automaticColumn->addWidget(cleanupLit(QStringLiteral("sessions.cleanup.policy"), m_autoApply));
    m_approvalCaption = CleanupLook::label(QString(), FilterableLook::caption(), automatic, true);
    m_approvalCaption->setObjectName(QStringLiteral("cleanup-approval-caption"));
    automaticColumn->addWidget(m_approvalCaption);
    m_alwaysOnCaption = CleanupLook::label(QString(), FilterableLook::caption(), automatic, true);
    m_alwaysOnCaption->setObjectName(QStringLiteral("cleanup-always-on"));
    automaticColumn->addWidget(m_alwaysOnCaption);
    m_showAutomation = new AccentSwitch(QStringLiteral("Show automation sessions"), automatic);
    m_showAutomation->setObjectName(QStringLiteral("cleanup-show-automation"));
    automaticColumn->addWidget(cleanupLit(QStringLiteral("sessions.automation.list"), m_showAutomation));
    automaticColumn->addWidget(CleanupLook::label(
        QStringLiteral("Sessions started by scheduled jobs or outside triggers stay hidden from every device unless this is on."),
        FilterableLook::caption(), automatic, true));
    column->addWidget(automatic);

    // Retention.
    auto* retention = new QWidget(this);
    auto* retentionColumn = new QVBoxLayout(retention);
    retentionColumn->setContentsMargins(0, 0, 0, 0);
    retentionColumn->setSpacing(10);
    retentionColumn->addWidget(CleanupLook::heading(QStringLiteral("Retention"), retention));
    // Builds a titled column around an existing stepper and appends it to the retention block, so
    // the order of the calls below is the order on screen.
    const auto numberField = [&](const QString& title, QSpinBox* stepper) {
        auto* field = new QWidget(retention);
        auto* fieldColumn = new QVBoxLayout(field);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(4);
        fieldColumn->addWidget(
            CleanupLook::label(title, FilterableLook::withWeight(FilterableLook::subheadline(), QFont::Medium), field, false));
        // The stepper was created under the retention widget and moves under its own field here,
        // which then owns it.
        stepper->setParent(field);
        fieldColumn->addWidget(stepper, 0, Qt::AlignLeft);
        retentionColumn->addWidget(field);
    };
    m_retentionDays = cleanupStepper(QStringLiteral("cleanup-retention-days"), retention);
    m_parentGoneHours = cleanupStepper(QStringLiteral("cleanup-parent-gone-hours"), retention);
    numberField(QStringLiteral("Keep finished helpers for (days)"), m_retentionDays);
    numberField(QStringLiteral("Treat the creating conversation as gone after (hours idle)"), m_parentGoneHours);
    m_saveRetention = new QPushButton(QStringLiteral("Save retention"), retention);
    m_saveRetention->setObjectName(QStringLiteral("cleanup-save-retention"));
    auto* saveRow = new QWidget(retention);
    auto* saveLine = new QHBoxLayout(saveRow);
    saveLine->setContentsMargins(0, 0, 0, 0);
    saveLine->addWidget(cleanupLit(QStringLiteral("sessions.cleanup.policy"), m_saveRetention));
    saveLine->addStretch(1);
    retentionColumn->addWidget(saveRow);
    column->addWidget(retention);

    // The router provider is moved into the review section, so the parameter must not be used
    // after this line.
    m_review = new CleanupReviewSection(store, std::move(router), this);
    m_review->setObjectName(QStringLiteral("cleanup-review"));
    column->addWidget(cleanupLit(QStringLiteral("sessions.cleanup.review"), m_review));
    m_preview = new CleanupPreviewSection(store, this);
    m_preview->setObjectName(QStringLiteral("cleanup-preview-section"));
    column->addWidget(m_preview);

    m_status = CleanupLook::label(QString(), FilterableLook::caption(), this, true);
    m_status->setObjectName(QStringLiteral("cleanup-status"));
    column->addWidget(m_status);

    // With the store itself as receiver, Qt drops this connection when the store is destroyed, so
    // no null check is needed.
    connect(m_reload, &QPushButton::clicked, m_store, &CleanupRetentionStore::load);
    // A switch only asks: it goes back to the saved policy at once and
    // moves when the server's answer arrives.
    connect(m_autoApply, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_refreshing || !m_store) return;
        // Each switch passes its own new value and nullopt for the other one. The last argument is
        // false here and true only for the save button, which in turn passes no switch value.
        m_store->savePolicy(on, std::nullopt, false);
        // The click has already flipped the switch, and this puts it back. With a saved policy of
        // off, a click asks for on, and setOn() in refresh() then shows off again until the policy
        // itself changes.
        refresh();
    });
    connect(m_showAutomation, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_refreshing || !m_store) return;
        m_store->savePolicy(std::nullopt, on, false);
        refresh();
    });
    // A step goes to the store at once, while saving waits for the button. The spin box is no
    // place to keep a pending value, since the next refresh() overwrites it from the policy.
    connect(m_retentionDays, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_refreshing && m_store) m_store->setRetentionDays(v);
    });
    connect(m_parentGoneHours, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_refreshing && m_store) m_store->setParentGoneHours(v);
    });
    connect(m_saveRetention, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->savePolicy(std::nullopt, std::nullopt, true);
    });
    // Connected to the pane alone: the preview section does not listen to this signal itself and
    // relies on refresh() passing the call on.
    connect(m_store, &CleanupRetentionStore::changed, this, &CleanupRetentionSettingsView::refresh);
    // Fills the widgets from the store's present state, so the pane is complete before the first
    // changed signal.
    refresh();
}

CleanupRetentionStore* CleanupRetentionSettingsView::store() const
{
    return m_store;
}

void CleanupRetentionSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs each time the pane is shown, not just the first time, so returning to it asks for the
    // settings again.
    if (m_store) m_store->load();
}

// Moves data one way, from the store to the widgets, and does nothing once the store is gone.
void CleanupRetentionSettingsView::refresh()
{
    if (!m_store) return;
    const CleanupRetentionStore& store = *m_store;
    const CleanupPolicy& policy = store.policy();
    // setValue() emits valueChanged whenever the number differs. If the box shows 14 and the
    // policy says 30, the handler is called with 30 and returns because of this flag; without it
    // the store would be sent its own value.
    m_refreshing = true;
    {
        // The inner braces end the blockers right after the two calls, so the switches are silent
        // only while they are being set.
        const QSignalBlocker a(m_autoApply), b(m_showAutomation);
        m_autoApply->setOn(policy.autoApply);
        m_showAutomation->setOn(policy.showAutomation);
    }
    m_retentionDays->setValue(int(policy.retentionDays));
    m_parentGoneHours->setValue(int(policy.parentGoneHours));
    m_refreshing = false;

    // Shown only until a policy has been loaded once. A later reload keeps the line hidden, and
    // the disabled controls are then the sign that work is going on.
    m_loadingLine->setVisible(store.loading() && !policy.loaded);
    if (store.error()) {
        // The retry callback stays with the error widget after this function returns, so it holds
        // a QPointer instead of the local reference and checks it before loading.
        QPointer<CleanupRetentionStore> target = m_store;
        m_error->setError(*store.error(), [target] {
            if (target) target->load();
        });
        m_error->show();
    } else {
        m_error->hide();
    }
    // The presence of an approval time picks the text, and the time itself is inserted as the
    // store holds it, without formatting.
    m_approvalCaption->setText(policy.firstApplyApprovedAt
                                   ? QStringLiteral("First clean-up approved ") + *policy.firstApplyApprovedAt +
                                         QStringLiteral(". Scheduled clean-ups run every 15 minutes.")
                                   : QStringLiteral("Off until you approve the first clean-up below. Until then, Tolvane only "
                                                    "makes previews."));
    m_alwaysOnCaption->setText(QStringLiteral("Always on: helpers released as verified done and automation sessions idle for ") +
                               QString::number(policy.automationIdleMinutes) +
                               QStringLiteral(" minutes are removed on the next 15-minute tick. A backup is made first."));
    // Loading and saving both lock the pane's own controls, so no policy edit or second request
    // can start from them meanwhile. The two sections handle their own widgets in the calls below.
    const bool idle = !store.loading() && !store.saving();
    for (QWidget* control : std::initializer_list<QWidget*>{m_reload, m_autoApply, m_showAutomation, m_retentionDays,
                                                             m_parentGoneHours, m_saveRetention})
        control->setEnabled(idle);
    // The sections come after m_refreshing is cleared: the flag covers only this pane's switches
    // and steppers, and the preview section has its own blocker.
    m_review->refresh();
    m_preview->refresh();
    m_status->setText(store.status().value_or(QString()));
    m_status->setVisible(store.status().has_value());
    // The colour is set on every pass, so a status that follows an error goes back from the danger
    // colour to the secondary one.
    CleanupLook::setTextColour(m_status, store.error() ? FilterableLook::danger(this) : FilterableLook::secondary(this));
}

} // namespace tolvane
