#pragma once
// The page viewer sheet: a header with the page title over "Tolvane page"
// and "Reload", "Open in browser", "Share link" (copies the page's permanent
// link) and "Close" (also Escape); under it the bar that asks before a link
// leaves the page ("Open <host> in browser?"), the notice bar, and the web
// area with its spinner and the error panel ("This page could not open.",
// the reason, "Try again"). A page's saved answers close the sheet with
// `submitted`; a secret request presents the vault entry sheet over it.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/views/pages/PageViewerFrame.h"
#include "TolvaneKit/web/pages/VaultEntrySheet.h"

#include <QtCore/QPointer>

class QLabel;
class QPushButton;

namespace tolvane {

class PageViewerModel;
class PageWebViewHost;
struct PagesEnvironment;

class PageViewer : public PageViewerFrame {
    Q_OBJECT
public:
    static constexpr int minimumSheetWidth = 900;
    static constexpr int minimumSheetHeight = 640;
    static constexpr int idealSheetWidth = 1100;
    static constexpr int idealSheetHeight = 820;

    PageViewer(PageViewerItem item, const PagesEnvironment* environment, QWidget* parent = nullptr);
    ~PageViewer() override;

    const PageViewerItem& item() const override { return m_item; }
    void setItem(const PageViewerItem& item) override;
    PageViewerModel* model() const { return m_model; }
    SheetWindow* vaultWindow() const { return m_vaultWindow; }
    VaultEntrySheet* vaultSheet() const { return m_vaultSheet; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void followSecretEntry();
    void openOutside();

    PageViewerItem m_item;
    const PagesEnvironment* m_environment;
    PageViewerModel* m_model = nullptr;
    PageWebViewHost* m_web = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_confirm = nullptr;
    QLabel* m_confirmText = nullptr;
    QWidget* m_noticeBar = nullptr;
    QLabel* m_noticeText = nullptr;
    QLabel* m_spinner = nullptr;
    QWidget* m_errorPanel = nullptr;
    QLabel* m_errorText = nullptr;
    std::optional<QString> m_reportedSubmit;
    QPointer<SheetWindow> m_vaultWindow;
    QPointer<VaultEntrySheet> m_vaultSheet;
    QString m_vaultFor;
};

} // namespace tolvane
