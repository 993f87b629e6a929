#pragma once
// The pane that shows one settings page of the service's web app inside the
// Settings window: a `SettingsWebSurface` (the web view and its coordinator)
// hidden under a spinner until the page is ready, and, once the coordinator
// reports a failure, the red, selectable sentence with "Retry settings" above
// it. A retry (or a new target) throws the surface away and builds a new one
// on the same profile, so stored cookies stay. Links that leave the page's
// origin go to the injected `URLOpener`. Main thread.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/settings/SettingsWebViews.h"
#include "TolvaneKit/web/settings/SettingsWebCoordinator.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QWebEnginePage;
class QWebEngineView;

namespace tolvane {

class ActivitySpinner;
class URLOpener;

/// One web view with its coordinator; made and thrown away whole.
class SettingsWebSurface : public QWidget {
    Q_OBJECT
public:
    SettingsWebSurface(APIClient client, QUrl target, SettingsWebCoordinator::Callbacks callbacks,
                       SettingsWebCoordinator::Services services, QWidget* parent = nullptr);
    ~SettingsWebSurface() override;

    QWebEngineView* webView() const { return m_view; }
    SettingsWebCoordinator* coordinator() const { return m_coordinator; }

private:
    SettingsWebCoordinator* m_coordinator;
    QWebEngineView* m_view;
    QWebEnginePage* m_page = nullptr;
};

class SharedMCPSettingsView : public QWidget {
    Q_OBJECT
public:
    using Services = SettingsWebViews::Services;

    /// `target` is the page's https address (an empty one shows the bad-URL
    /// failure); `title` names the page in the sheet.
    SharedMCPSettingsView(APIClient client, QUrl target, QString title, Services services, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QUrl& target() const { return m_target; }
    bool isReady() const { return m_ready; }
    const std::optional<QString>& failure() const { return m_failure; }
    bool spinnerShown() const;
    bool pageShown() const;
    bool retryShown() const;
    SettingsWebSurface* surface() const { return m_surface; }
    /// Times a surface was built (1 after opening; each retry adds one).
    int surfacesBuilt() const { return m_surfacesBuilt; }

    /// Shows another page (a reload, as the retry does).
    void setTarget(QUrl target, QString title);
    /// "Retry settings".
    void reload();

    QSize sizeHint() const override { return {760, 680}; }

Q_SIGNALS:
    void readyChanged(bool ready);
    void failed(const QString& sentence);
    void titleChanged(const QString& title);

private:
    void build();
    void setReady(bool ready);
    void setFailure(std::optional<QString> failure);
    void applyLook();

    APIClient m_client;
    QUrl m_target;
    QString m_title;
    Services m_services;
    QLabel* m_failureLabel;
    QPushButton* m_retry;
    QWidget* m_area;
    QStackedLayout* m_stack;
    QWidget* m_cover;
    ActivitySpinner* m_spinner;
    SettingsWebSurface* m_surface = nullptr;
    bool m_ready = false;
    std::optional<QString> m_failure;
    int m_surfacesBuilt = 0;
};

} // namespace tolvane
