#pragma once
// The checker's settings at the top of the alert check screen: "Check every
// alert" ("alert-check-enabled"), the model ("alert-check-model", the Codex
// CLI's models on the home server plus the stored one, sorted; "Not set"
// when none is stored), the effort ("alert-check-effort": Low, Medium, High;
// "high" when absent) and "Daily limit: N checks" ("alert-check-cap", steps
// of 50 within 10 to 2000; 300 when absent). Each change PUTs only its own
// field and shows once the server has accepted it; a refused save keeps the
// old value and shows "Save failed: …" ("alert-check-error"). The model list
// is read once, when the card is first shown and a client is given.

#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class AccentSwitch;
template <class Value> class FilterablePickerRow;

class AlertCheckSettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 defaultCap = 300;
    static constexpr qint64 capStep = 50;
    static constexpr qint64 minCap = 10;
    static constexpr qint64 maxCap = 2000;

    AlertCheckSettingsCard(NotificationSettingsAPI api, std::optional<APIClient> client, NotifyAuditCheck value, QWidget* parent = nullptr);
    ~AlertCheckSettingsCard() override;

    const NotifyAuditCheck& value() const { return m_value; }
    const QStringList& models() const { return m_models; }
    const std::optional<QString>& error() const { return m_error; }
    /// The stored model and the catalogue's, without repeats, in plain string order.
    QStringList menuModels() const;
    /// The number a step up (or down) from `cap` saves; none at the end of the range.
    static std::optional<qint64> stepped(qint64 cap, bool up);

    FilterablePickerRow<QString>* modelPicker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save(NotifyAuditCheck change);
    void loadModels();
    void sync();
    void setError(std::optional<QString> error);

    NotificationSettingsAPI m_api;
    std::optional<APIClient> m_client;
    NotifyAuditCheck m_value;
    QStringList m_models;
    std::optional<QString> m_error;
    bool m_loadingModels = false;

    AccentSwitch* m_enabled = nullptr;
    FilterablePickerRow<QString>* m_picker = nullptr;
    QList<QPushButton*> m_efforts;
    QLabel* m_capLabel = nullptr;
    QPushButton* m_capDown = nullptr;
    QPushButton* m_capUp = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace tolvane
