#pragma once
// The controls around the Drive picker's file list, all read from the
// picker store and redrawn when it changes: the header (the Recent / My
// Drive pills, the folder breadcrumbs and the error banner with Retry) and
// the selection bar (the count with Clear, or the hint, and the attach
// button). Taps start store work as tasks the store owns; while an attach
// runs the mode bar is dimmed and every control but the attach run's own is
// disabled. Error texts are shown as plain text.

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QGraphicsOpacityEffect;

namespace tolvane {

class GoogleDrivePickerStore;
class TNPillButton;

class GoogleDriveHeader : public QWidget {
    Q_OBJECT
public:
    explicit GoogleDriveHeader(GoogleDrivePickerStore* store, QWidget* parent = nullptr);

private:
    void sync();

    GoogleDrivePickerStore* m_store;
    QWidget* m_modeBar;
    QGraphicsOpacityEffect* m_dim;
    QAbstractButton* m_recent;
    QAbstractButton* m_myDrive;
    QWidget* m_crumbs;
    QHBoxLayout* m_crumbRow;
    QWidget* m_banner;
    QLabel* m_bannerText;
    TNPillButton* m_retry;
};

class GoogleDriveSelectionBar : public QWidget {
    Q_OBJECT
public:
    /// `attach` runs the attach button's work (the sheet's: attach, then close on success).
    GoogleDriveSelectionBar(GoogleDrivePickerStore* store, std::function<void()> attach, QWidget* parent = nullptr);

    TNPillButton* attachButton() const { return m_attach; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    GoogleDrivePickerStore* m_store;
    QLabel* m_summary;
    QLabel* m_hint;
    TNPillButton* m_clear;
    TNPillButton* m_attach;
};

} // namespace tolvane
