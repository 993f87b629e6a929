#pragma once
// "Pages" in the settings: every page the owner's CLIs published, with who
// made it, where its answers go and when it changed; "Open" shows it in the
// page viewer and "Delete" asks "Delete this page and its saved answers?"
// first. The status line reads "Loading…", "1 page", "N pages", or the last
// message (an error, the sign-in text, "Deleted \"<title>\"."). Showing the
// list warms a page web view.

#include "TolvaneKit/models/pages/TolvanePage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class TolvaneLinkRouter;

class PagesSettingsView : public QWidget {
    Q_OBJECT
public:
    static QString emptyText() { return QStringLiteral("No pages yet. Ask any CLI to make you one."); }
    static QString signedOutText() { return QStringLiteral("Sign in to Tolvane to see your pages."); }

    /// Pages open through `router` (its pages environment gives the client).
    explicit PagesSettingsView(TolvaneLinkRouter* router, QWidget* parent = nullptr);

    QString statusLine() const;
    bool failed() const { return m_failed; }
    const std::optional<QList<TolvanePage>>& pages() const { return m_pages; }
    QSize sizeHint() const override { return {560, 600}; }

    /// Loads the list again.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void remove(const TolvanePage& page);

    QPointer<TolvaneLinkRouter> m_router;
    std::optional<QList<TolvanePage>> m_pages;
    std::optional<QString> m_status;
    bool m_failed = false;
    std::optional<QString> m_confirming;
    std::optional<QString> m_deleting;
    QLabel* m_statusLabel = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace tolvane
