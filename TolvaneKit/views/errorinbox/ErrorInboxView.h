#pragma once
// The owner's read-only error inbox: the help line, Refresh, the failure or
// "Loading…" line, then the apps with their new and open counts, or one
// app's groups under "‹ All apps" and the app's header. A click on an app
// opens its groups; a click on a group opens or closes its sample, note and
// fix. Each showing reloads what the screen shows. Failures are reported
// once per new text as "errors_view_error" through the error outbox.
//
// Object names: "errors-refresh", "errors-status", "errors-back",
// "errors-header", "errors-empty", "errors-list"; the list's rows carry
// "errors-app-<name>" and "errors-group-<id>" (identifierRole and their
// accessible names), open rows the sample box "errors-sample".

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QListView;
class QAbstractButton;
class QPushButton;

namespace tolvane {

class AppContext;
class Clock;
class DesignLabel;
class ErrorInboxListModel;
class ErrorInboxStore;
class ErrorOutbox;

class ErrorInboxView : public QWidget {
    Q_OBJECT
public:
    /// Over the configured server: the inbox client on `client`, reports
    /// through the context's outbox, times against its clock.
    ErrorInboxView(const AppContext& context, APIClient client, QWidget* parent = nullptr);
    /// Over a ready store (the view does not own it unless it has no parent).
    ErrorInboxView(ErrorInboxStore* store, Clock& clock, QWidget* parent = nullptr);
    ~ErrorInboxView() override;

    ErrorInboxStore& store() const { return *m_store; }
    ErrorInboxListModel& model() const { return *m_model; }
    QListView* list() const { return m_list; }

    /// The report function of a view over `outbox`.
    static std::function<QCoro::Task<void>(QString)> outboxReport(ErrorOutbox* outbox);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void refresh();
    void activate(int row);

    ErrorInboxStore* m_store;
    Clock& m_clock;
    ErrorInboxListModel* m_model = nullptr;
    QAbstractButton* m_refresh = nullptr;
    DesignLabel* m_status = nullptr;
    QPushButton* m_back = nullptr;
    DesignLabel* m_header = nullptr;
    DesignLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    std::optional<CancellationToken> m_appearance;
};

} // namespace tolvane
