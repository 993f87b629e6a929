/*
 * Builds a card of controls for the alert check settings and saves each change to the server. A
 * control doesn't alter m_value itself: it fills a NotifyAuditCheck with the one field that
 * changed and hands it to save(). When the server accepts, save() merges that field into m_value,
 * and setError() calls sync(), which brings the controls in line with the stored values. On a
 * failure m_value stays as it was and the error line appears. The model list is fetched separately
 * when the card is shown.
 */
#include "TolvaneKit/views/alerts/AlertCheckSettingsCard.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/sessionmodels/OpenRouterCatalog.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

namespace {

// `value` is what gets saved and also ends the button's object name, by which sync() finds the
// button to check; `label` is only shown.
struct AlertCheckEffort {
    const char* value;
    const char* label;
};
constexpr AlertCheckEffort kAlertCheckEfforts[] = {{"low", "Low"}, {"medium", "Medium"}, {"high", "High"}};

QString alertCheckCapText(qint64 cap)
{
    return QStringLiteral("Daily limit: ") + QString::number(cap) + QStringLiteral(" checks");
}

} // namespace

AlertCheckSettingsCard::AlertCheckSettingsCard(NotificationSettingsAPI api, std::optional<APIClient> client, NotifyAuditCheck value,
                                               QWidget* parent)
    : QWidget(parent), m_api(std::move(api)), m_client(std::move(client)), m_value(std::move(value))
{
    setObjectName(QStringLiteral("alert-check-settings"));
    setAccessibleName(QStringLiteral("Alert check settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_enabled = new AccentSwitch(QStringLiteral("Check every alert"), this);
    m_enabled->setObjectName(QStringLiteral("alert-check-enabled"));
    m_enabled->setAccessibleName(QStringLiteral("Check every alert"));
    // Runs for the user's toggles only, as sync() blocks the switch's signals while it sets the
    // state.
    connect(m_enabled, &QAbstractButton::toggled, this, [this](bool on) {
        NotifyAuditCheck change;
        change.enabled = on;
        save(change);
        sync(); // shows the stored value until the server accepts
    });
    column->addWidget(m_enabled);

    auto* modelRow = new QHBoxLayout;
    auto* modelLabel = new DesignLabel(QStringLiteral("Model"), DesignFont::body(), SystemColors::secondary, this);
    modelRow->addWidget(modelLabel);
    FilterablePickerRow<QString>::Options options;
    options.title = QStringLiteral("Model");
    options.selection = {[this]() -> std::optional<QString> { return m_value.model.value_or(QString()); },
                         [this](const std::optional<QString>& picked) {
                             // Picking the stored model again sends nothing.
                             if (!picked || picked == m_value.model) return;
                             NotifyAuditCheck change;
                             change.model = *picked;
                             const NotifyAuditCheck queued = change;
                             // Queued so that the save starts from the event loop, after the
                             // picker's callback has returned. With `this` as the context object,
                             // the call is dropped if the card is destroyed first.
                             QMetaObject::invokeMethod(this, [this, queued] { save(queued); }, Qt::QueuedConnection);
                         }};
    options.placeholder = QStringLiteral("Not set");
    options.prompt = QStringLiteral("Filter models");
    options.emptyMessage = QStringLiteral("No matches");
    options.showsLabel = false;
    options.style = FilterablePickerRowStyle::bordered;
    options.presentation = FilterablePickerPresentation::automatic;
    options.autoFocusOnDesktop = true;
    options.allowsClearSelection = false;
    m_picker = new FilterablePickerRow<QString>(std::move(options), this);
    m_picker->setObjectName(QStringLiteral("alert-check-model"));
    m_picker->setAccessibleName(QStringLiteral("Model"));
    modelRow->addWidget(m_picker, 1);
    modelRow->addSpacing(4);
    auto* codex = new DesignLabel(QStringLiteral("Codex"), DesignFont::system(10), SystemColors::secondary, this);
    codex->setObjectName(QStringLiteral("alert-check-cli"));
    modelRow->addWidget(codex);
    column->addLayout(modelRow);

    auto* effort = new QWidget(this);
    effort->setObjectName(QStringLiteral("alert-check-effort"));
    effort->setAccessibleName(QStringLiteral("Effort"));
    auto* effortRow = new QHBoxLayout(effort);
    effortRow->setContentsMargins(0, 0, 0, 0);
    effortRow->setSpacing(0);
    effortRow->addWidget(new DesignLabel(QStringLiteral("Effort"), DesignFont::body(), SystemColors::secondary, effort));
    effortRow->addSpacing(10);
    for (const AlertCheckEffort& e : kAlertCheckEfforts) {
        auto* button = new QPushButton(QString::fromLatin1(e.label), effort);
        const QString saved = QString::fromLatin1(e.value);
        button->setObjectName(QStringLiteral("alert-check-effort-") + saved);
        button->setAccessibleName(QString::fromLatin1(e.label));
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, saved] {
            // A missing effort counts as "high", here as in sync(), so clicking High when nothing
            // is stored sends no request. The two defaults have to stay the same.
            if (m_value.effort.value_or(QStringLiteral("high")) != saved) {
                NotifyAuditCheck change;
                change.effort = saved;
                save(change);
            }
            // A checkable button flips its own state on a click. This puts the check mark back on
            // the stored effort until the save succeeds, and restores it when the checked button
            // is clicked again.
            sync();
        });
        m_efforts.append(button);
        effortRow->addWidget(button);
    }
    effortRow->addStretch(1);
    column->addWidget(effort);

    auto* cap = new QWidget(this);
    cap->setObjectName(QStringLiteral("alert-check-cap"));
    auto* capRow = new QHBoxLayout(cap);
    capRow->setContentsMargins(0, 0, 0, 0);
    m_capLabel = new DesignLabel(QString(), DesignFont::body(), SystemColors::primary, cap);
    m_capLabel->setObjectName(QStringLiteral("alert-check-cap-label"));
    capRow->addWidget(m_capLabel, 1);
    // The order of the values sets the layout: false first gives the minus button on the left,
    // then the plus.
    for (bool up : {false, true}) {
        auto* button = new QPushButton(up ? QStringLiteral("+") : QStringLiteral("\u2212"), cap);
        button->setObjectName(up ? QStringLiteral("alert-check-cap-up") : QStringLiteral("alert-check-cap-down"));
        button->setAccessibleName(up ? QStringLiteral("Raise the daily limit") : QStringLiteral("Lower the daily limit"));
        button->setFixedWidth(32);
        connect(button, &QPushButton::clicked, this, [this, up] {
            // Steps from the stored limit, not from the label's text. No sync() is needed
            // afterwards, since these buttons hold no state of their own that a click could
            // change.
            const std::optional<qint64> next = stepped(m_value.dailyCap.value_or(defaultCap), up);
            if (!next) return;
            NotifyAuditCheck change;
            change.dailyCap = *next;
            save(change);
        });
        (up ? m_capUp : m_capDown) = button;
        capRow->addWidget(button);
    }
    column->addWidget(cap);

    m_errorLabel = new DesignLabel(QString(), DesignFont::footnote(), ConsolePalette::danger, this);
    m_errorLabel->setObjectName(QStringLiteral("alert-check-error"));
    // The reason in an error text may contain markup characters; plain text shows them as they
    // are.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    // Comes last because it writes to the switch, picker, buttons and labels, which must all exist
    // by then.
    sync();
}

AlertCheckSettingsCard::~AlertCheckSettingsCard() = default;

// The next limit one step up or down, or nullopt when the limit is already at or past the bound in
// that direction. The clamps shorten the last step and bring a stored value from outside the range
// back in. If the range were 10 to 100 with a step of 20, 90 would go up to 100, 15 down to 10,
// 130 down to 100, and 100 would have no step up.
std::optional<qint64> AlertCheckSettingsCard::stepped(qint64 cap, bool up)
{
    if (up) return cap >= maxCap ? std::nullopt : std::optional<qint64>(std::min(maxCap, std::max(minCap, cap + capStep)));
    return cap <= minCap ? std::nullopt : std::optional<qint64>(std::max(minCap, std::min(maxCap, cap - capStep)));
}

QStringList AlertCheckSettingsCard::menuModels() const
{
    QStringList all = m_models;
    // Keeps the stored model on the menu before the list has loaded, and also when the list
    // doesn't contain it. With "b" stored and "b", "a" loaded, the menu is "a", "b". With neither
    // it is empty.
    if (m_value.model) all.prepend(*m_value.model);
    all.removeDuplicates();
    std::sort(all.begin(), all.end());
    return all;
}

void AlertCheckSettingsCard::sync()
{
    {
        // Without this, putting the switch back to the stored value would emit toggled and send
        // another save.
        const QSignalBlocker block(m_enabled);
        m_enabled->setOn(m_value.enabled.value_or(false));
    }
    QList<FilterableOption<QString>> options;
    for (const QString& id : menuModels()) {
        FilterableOption<QString> option;
        option.id = id;
        option.title = id;
        option.searchID = id;
        options.append(option);
    }
    m_picker->setOptions(options);
    const QString effort = m_value.effort.value_or(QStringLiteral("high"));
    // For "low" this matches the name "alert-check-effort-low" and unchecks the others, which is
    // what makes the buttons exclusive. A stored effort that none of them carries leaves all
    // unchecked. No signal blocker is needed, as only clicked is connected and setChecked()
    // doesn't emit it.
    for (QPushButton* button : m_efforts) button->setChecked(button->objectName().endsWith(QLatin1Char('-') + effort));
    const qint64 cap = m_value.dailyCap.value_or(defaultCap);
    m_capLabel->setText(alertCheckCapText(cap));
    // Asks the same function the click handler uses, so a button is enabled exactly when a click
    // would yield a new limit.
    m_capUp->setEnabled(stepped(cap, true).has_value());
    m_capDown->setEnabled(stepped(cap, false).has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

// Calls sync() even when the error is unchanged; save() relies on this to show freshly merged
// values.
void AlertCheckSettingsCard::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    sync();
}

void AlertCheckSettingsCard::save(NotifyAuditCheck change)
{
    const NotificationSettingsAPI api = m_api;
    OwnedTask::start(this, QStringLiteral("alert check settings save"), [this, api, change](CancellationToken token) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            auto sent = api.save(NotifySettingsPatch::auditCheckPatch(change));
            co_await std::move(sent);
        } catch (...) {
            failure = std::current_exception();
        }
        // Must come before any use of the card below, since the card may have gone away during the
        // wait.
        token.throwIfCancelled();
        if (failure) {
            const QString reason = ErrorUserText::of(failure);
            Log::failure(QStringLiteral("alert-check: settings save failed: ") + reason);
            setError(QStringLiteral("Save failed: ") + reason);
            co_return;
        }
        // Only the fields this change carried are merged, so a save of the effort that finishes
        // while one of the limit is under way doesn't disturb the other value. The merge precedes
        // setError(), whose sync() then shows the new values.
        if (change.enabled) m_value.enabled = change.enabled;
        if (change.model) m_value.model = change.model;
        if (change.effort) m_value.effort = change.effort;
        if (change.dailyCap) m_value.dailyCap = change.dailyCap;
        setError(std::nullopt);
    });
}

void AlertCheckSettingsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked on every show, but loadModels() returns at once when the list is there or on its way,
    // so in practice a later show only retries an empty list.
    loadModels();
}

void AlertCheckSettingsCard::loadModels()
{
    // Without a client nothing is fetched and the menu offers just the stored model. The flag
    // stops a second request when the card is hidden and shown again during the first.
    if (!m_models.isEmpty() || !m_client || m_loadingModels) return;
    m_loadingModels = true;
    const APIClient client = *m_client;
    OwnedTask::start(this, QStringLiteral("alert check model list"), [this, client](CancellationToken token) -> QCoro::Task<void> {
        std::optional<OpenRouterCatalog> catalog;
        std::exception_ptr failure;
        try {
            auto sent = client.get<OpenRouterCatalog>(Endpoint::modelCatalog(QStringLiteral("cli"), QStringLiteral("server"), false,
                                                                             QStringLiteral("codex")),
                                                      token);
            catalog = co_await std::move(sent);
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        // Cleared before the outcome is looked at, so that after a failure the next show can try
        // again.
        m_loadingModels = false;
        if (!catalog) {
            setError(QStringLiteral("The model list could not load: ") + ErrorUserText::of(failure));
            co_return;
        }
        QStringList ids;
        for (const OpenRouterModel& model : catalog->models) ids.append(model.id);
        // A catalog without models leaves this empty, which counts as not loaded and is asked for
        // again at the next show.
        m_models = ids;
        sync();
    });
}

} // namespace tolvane
