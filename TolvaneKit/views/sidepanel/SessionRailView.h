#pragma once
// The frame of one session's side panel ("session-rail"): the header with
// "Session rail" and the close button ("rail-close", "Close rail"), the bar
// of the four tabs with their count badges ("rail-tab-<tab>"), and one
// scroll area with the error line and "Retry" ("rail-error", "rail-retry") or
// "Updating…" ("rail-updating"), then "Loading…" ("rail-loading") until the
// first refresh ends, else the selected tab, made afresh each time it shows.
// Requests of the tabs come out as signals for the host to carry out.

#include "TolvaneKit/models/organizer/RailQuestions.h"
#include "TolvaneKit/models/sidepanel/RailTab.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class RailQuestionNavigation;
class RailStore;
struct RailHelper;

class SessionRailView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QUrl> base;
        bool showsClose = true;
        /// The surface's jump channel (may be null).
        RailQuestionNavigation* navigation = nullptr;
        /// Called when the Pages tab comes on screen with pages.
        std::function<void()> pagesWarmup;
    };

    SessionRailView(RailStore* store, Options options, QWidget* parent = nullptr);

    RailStore* store() const { return m_store; }
    QAbstractButton* tabButton(RailTab tab) const;
    QAbstractButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }
    /// The shown tab's content (null while loading).
    QWidget* content() const { return m_content; }
    /// A line above the tab ("rail-link-notice") until another tab shows.
    void showNotice(const QString& text);
    QLabel* notice() const { return m_notice; }

Q_SIGNALS:
    void linkRequested(const QUrl& url);
    void pathRequested(const QString& path);
    void helperRequested(const RailHelper& helper);
    void questionSelected();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStatus();
    void refreshTabs();
    void showTab();
    void scrollTo(RailSessionSection section);

    RailStore* m_store;
    Options m_options;
    QAbstractButton* m_close;
    QList<QAbstractButton*> m_tabs;
    QScrollArea* m_scroll;
    QWidget* m_errorLine;
    QLabel* m_error;
    QPushButton* m_retry;
    QLabel* m_notice;
    QLabel* m_updating;
    QWidget* m_loading;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    std::optional<RailTab> m_shownTab;
};

} // namespace tolvane
