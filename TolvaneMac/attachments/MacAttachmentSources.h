#pragma once
// The attach button and its menu. The button is "+" ("Add") when the caller
// offers skills, else a paperclip ("Attach"); it is disabled while the menu
// is producing attachments. Its popover is a filterable list of the sources
// the caller offers ("Filter add menu", "No matches"): Photos, Files and
// Camera, then Google Drive, Skills and Connectors when offered. The "+"
// form opens the composer's panel instead: the primary sources as tiles,
// then the Skills row and the Connectors row under a divider, searched by
// the same words.
//
// Photos and Camera produce attachment results here (`attachmentsPicked`,
// in the order picked); the other entries ask the caller to open its own
// sheet. A newer photo pick cancels the older one, which then delivers
// nothing (a video it is shrinking stops and leaves no file); hiding the
// button cancels photos and the camera. The menu
// uploads, stages and stores nothing itself.

#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/composer/AttachmentSourceEntry.h"
#include "TolvaneKit/models/attachments/SessionVideoCompression.h"
#include "TolvaneMac/attachments/AttachmentResult.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class ComposerPlusMenu;
class FilePicker;
class FilterableListContainerBase;
class MacCameraAttachmentPicker;
class MacCameraPlatform;
class Clock;

class MacAttachmentSources final : public QAbstractButton {
    Q_OBJECT
public:
    /// Reads one pick; the token is cancelled when the pick is (a newer pick, hiding).
    using Loader = std::function<QCoro::Task<AttachmentResult>(QString path, CancellationToken token)>;

    struct Options {
        bool offersDrive = false;
        bool offersSkills = false;
        bool offersConnectors = false;
        /// The dialog of the Photos entry; null: Photos picks nothing.
        FilePicker* photoPicker = nullptr;
        MacCameraPlatform* camera = nullptr;
        /// The window the camera sheet goes over (default: the active window).
        std::function<QWidget*()> keyWindow;
        /// Reads one picked photo or video (default: `MacPhotoPicks::load`).
        Loader loader;
        /// Where the default loader reports failed video shrinking (none: nowhere).
        std::function<void(const SessionVideoCompressionFailureReport&)> videoReporter;
        /// Waits of the menu (Return's debounce); null: the system clock.
        Clock* clock = nullptr;
    };

    explicit MacAttachmentSources(Options options, QWidget* parent = nullptr);
    ~MacAttachmentSources() override;

    const QList<AttachmentSourceEntry>& entries() const { return m_entries; }
    bool isLoading() const { return m_loading; }
    /// "plus" or "paperclip".
    QString symbol() const;

    /// Opens the popover (the button's action).
    void openMenu();
    void closeMenu();
    FilterablePopover* popover() const { return m_popover; }
    /// The paperclip form's list (null while closed or in the "+" form).
    FilterableListContainerBase* menuList() const { return m_list; }
    /// The "+" form's panel (null while closed or in the paperclip form).
    ComposerPlusMenu* plusMenu() const { return m_plus; }
    /// Closes the menu, then carries out the entry.
    void performEntry(AttachmentSourceEntry::Kind kind);
    /// The photo dialog's selection (empty: nothing happens).
    void photosSelected(const QStringList& paths);
    MacCameraAttachmentPicker* camera() const { return m_camera; }

    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    void attachmentsPicked(const tolvane::AttachmentResults& results);
    void filesRequested();
    void driveRequested();
    void skillsRequested();
    void connectorsRequested();
    void loadingChanged(bool loading);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setLoading(bool loading);
    void cancelWork();
    QWidget* makeList();
    QWidget* makePlusMenu();

    Options m_options;
    QList<AttachmentSourceEntry> m_entries;
    MacCameraAttachmentPicker* m_camera = nullptr;
    QPointer<FilterablePopover> m_popover;
    FilterableListContainerBase* m_list = nullptr;
    ComposerPlusMenu* m_plus = nullptr;
    std::optional<CancellationToken> m_photoTask;
    bool m_loading = false;
};

} // namespace tolvane
