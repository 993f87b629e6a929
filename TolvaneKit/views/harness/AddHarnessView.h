#pragma once
// "Add or manage CLIs": the last failure (with the browser-session
// explanation, "Open CLI Connections on the web" and "Retry") and the last
// success message, the model that researches CLI commands, "Add a new CLI"
// with its two tabs ("From the list", "Define a new CLI"; switching drops the
// other tab and what was typed there), and "Manage CLIs" with one row per
// CLI. The screen owns its management store for its life: it paints the
// saved matrix at once, reads on every showing, follows a server refresh
// while one runs, and asks the server to detect the CLIs again on the
// refresh key. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/stores/harness/HarnessManageStore.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class CLILookupModelPicker;
class DefineHarnessFormView;
class FilePicker;
class InstallFromListView;
class ManageHarnessRow;

class AddHarnessView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { list, define };

    struct Services {
        HarnessManageStore::Services store;
        FilePicker* filePicker = nullptr;
        /// Opens the web version of this page; none hides its button.
        std::function<void()> openWeb;
    };

    AddHarnessView(APIClient client, HarnessManageStore::Changed changed, Services services, QWidget* parent = nullptr);

    HarnessManageStore* store() const { return m_store; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    QWidget* errorSection() const { return m_errorSection; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* browserSessionText() const { return m_browserText; }
    QPushButton* openWebButton() const { return m_openWeb; }
    QPushButton* retryButton() const { return m_retry; }
    QWidget* noticeSection() const { return m_noticeSection; }
    QLabel* noticeText() const { return m_noticeText; }
    CLILookupModelPicker* lookupPicker() const { return m_lookup; }
    QPushButton* listTabButton() const { return m_listTab; }
    QPushButton* defineTabButton() const { return m_defineTab; }
    InstallFromListView* installView() const { return m_install; }
    DefineHarnessFormView* defineView() const { return m_define; }
    QList<ManageHarnessRow*> rows() const;
    ManageHarnessRow* row(const QString& id) const { return m_rows.value(id); }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool following() const { return m_follow.has_value(); }

    /// The refresh action: asks the server to detect the installed CLIs again.
    void refreshDetection();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshMessages();
    void refreshRows();
    void followIfRefreshing();

    HarnessManageStore* m_store;
    Services m_services;
    Tab m_tab = Tab::list;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_errorSection = nullptr;
    QLabel* m_errorText = nullptr;
    QLabel* m_browserText = nullptr;
    QPushButton* m_openWeb = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_noticeSection = nullptr;
    QLabel* m_noticeText = nullptr;
    CLILookupModelPicker* m_lookup = nullptr;
    QPushButton* m_listTab = nullptr;
    QPushButton* m_defineTab = nullptr;
    QVBoxLayout* m_tabBox = nullptr;
    InstallFromListView* m_install = nullptr;
    DefineHarnessFormView* m_define = nullptr;
    QVBoxLayout* m_rowsBox = nullptr;
    QHash<QString, ManageHarnessRow*> m_rows;
    QStringList m_rowOrder;
    std::optional<bool> m_followedState;
    std::optional<CancellationToken> m_follow;
    std::optional<CancellationToken> m_appear;
};

} // namespace tolvane
