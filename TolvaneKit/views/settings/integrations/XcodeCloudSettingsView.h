#pragma once
// The "Xcode Cloud" settings pane: for every iOS app of the server's Xcode
// Cloud catalogue its six setup steps (checked by the server), its newest run
// and build, the values to type into App Store Connect with a copy button
// each, and "Fill workflow + start first run" when the server may create the
// workflow. While shown it runs the store's poll (20 s, 2 s while the server
// checks App Store Connect); hidden, the poll is cancelled. "Refresh" and the
// fill run to their end even when the pane closes. Copies go to the given
// clipboard; "Copied" marks every row of the label copied last. Server texts
// are plain text. Main thread.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class Clipboard;
class TNPillButton;
class XcodeCloudStore;
struct XcodeCloudApp;

class XcodeCloudSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view.
    XcodeCloudSettingsView(XcodeCloudStore* store, Clipboard* clipboard, QWidget* parent = nullptr);
    ~XcodeCloudSettingsView() override;

    XcodeCloudStore* store() const { return m_store; }
    QString copiedLabel() const { return m_copied; }
    TNPillButton* refreshButton() const { return m_refresh; }
    /// Every text the page shows, in order (for tests and screens).
    QStringList shownTexts() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    QWidget* appSection(const XcodeCloudApp& app);
    void copy(const QString& label, const QString& value);

    XcodeCloudStore* m_store;
    Clipboard* m_clipboard;
    TNPillButton* m_refresh;
    QLabel* m_access;
    QLabel* m_checking;
    QLabel* m_error;
    QLabel* m_notice;
    QWidget* m_apps;
    QVBoxLayout* m_appsColumn;
    QString m_copied;
    CancellationToken m_poll;
};

} // namespace tolvane
