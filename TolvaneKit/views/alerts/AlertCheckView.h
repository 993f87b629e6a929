#pragma once
// The alert check screen: on the left (380 wide) the checker's settings card
// ("Loading…" until the settings read ends), the counts line
// ("alert-counts"), the filter ("alert-filter-all|vague|wrong"), the failure
// line ("alert-list-error") and the list of checked alerts ("alert-list")
// with its empty text, "Load more" and "Loading…"; on the right the detail
// of the selected alert, or "Choose an alert to see why it was graded that
// way.". The Refresh key reads the first page again. When first shown it reads the first page and the notification
// settings at once; in fixture mode it shows the canned page and settings
// and reads nothing until asked.

#include "TolvaneKit/models/alerts/AlertAuditPage.h"
#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/alerts/AlertCheckDetailBody.h"
#include "TolvaneKit/views/alerts/AlertCheckSettingsCard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QListView;
class QStackedWidget;

namespace tolvane {

class AlertCheckListModel;
class AlertCheckModel;
class AlertCheckRow;
class AlertCheckSettingsCard;

class AlertCheckView : public QWidget {
    Q_OBJECT
public:
    struct Fixture {
        std::optional<AlertAuditPage> page;
        std::optional<NotifyAuditCheck> settings;
        std::optional<QString> selectedID;
    };

    /// The normal screen, or with `fixture` the canned one (no client for the card).
    AlertCheckView(APIClient client, AlertCheckDetailBody::Options detail, std::optional<Fixture> fixture = std::nullopt,
                   QWidget* parent = nullptr);

    /// enabled false, "codex", no model, "high", 300.
    static NotifyAuditCheck defaultSettings();

    AlertCheckModel* model() const { return m_model; }
    AlertCheckListModel* listModel() const { return m_list; }
    QListView* listView() const { return m_listView; }
    AlertCheckRow* rowDelegate() const { return m_rows; }
    /// Null until the settings read has ended.
    AlertCheckSettingsCard* card() const { return m_card.data(); }
    AlertCheckDetailBody* detail() const { return m_detail.data(); }
    bool settingsReady() const { return m_settingsReady; }
    bool fixture() const { return m_fixture; }
    /// Selects a row as a click does.
    void select(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader(QWidget* parent);
    void appear();
    void showCard(const NotifyAuditCheck& settings);
    void chooseFilter(int filter);
    void syncHeader();
    void syncFooter();
    void syncDetail();

    APIClient m_client;
    AlertCheckDetailBody::Options m_detailOptions;
    AlertCheckModel* m_model;
    AlertCheckListModel* m_list;
    AlertCheckRow* m_rows;
    bool m_fixture;
    bool m_settingsReady = false;
    bool m_appeared = false;
    std::optional<NotifyAuditCheck> m_settings;

    QWidget* m_cardSlot = nullptr;
    QWidget* m_cardLoading = nullptr;
    QPointer<AlertCheckSettingsCard> m_card;
    QLabel* m_counts = nullptr;
    QList<QPushButton*> m_filters;
    QLabel* m_listError = nullptr;
    QListView* m_listView = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_loadMore = nullptr;
    QLabel* m_loading = nullptr;
    QStackedWidget* m_pane = nullptr;
    QLabel* m_prompt = nullptr;
    QPointer<AlertCheckDetailBody> m_detail;
};

} // namespace tolvane
