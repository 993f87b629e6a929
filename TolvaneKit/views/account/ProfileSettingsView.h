#pragma once
// "Profile & avatar": the owner's display name and avatar, the signed-in
// account and, when the host asks, "Sign out". Edits live in the view until
// "Save profile" sends the typed name and the avatar shown (null when
// removed) through the profile store; "Profile saved across your devices."
// follows a save the server took, the store's error a refused one.
//
// Shown, it refreshes the store, again every 10 seconds (on the given clock)
// while the store has no profile and an error, then fills the fields once.
// "Upload avatar" asks the file picker for one picture: a file over 20 MiB
// is not read; the picture is decoded off the main thread and framed in the
// crop view, whose "Use avatar" saves it at once with the display name the
// server holds ("Avatar saved."). A picture that cannot be read shows "Could
// not read that photo." (hiding the store's error until the next picture is
// read) and logs "avatar upload failed". The name is cut to 80 user-visible
// characters as it is typed; it is never rich text. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/account/AccountProfile.h"
#include "TolvaneKit/views/account/AvatarCropView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

class AccountAvatar;
class AccountProfileStore;
class Clock;
class FilePicker;

class ProfileSettingsView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        AccountProfileStore* store = nullptr;
        /// The clock of the 10 second retry (none: the system clock).
        Clock* clock = nullptr;
        FilePicker* filePicker = nullptr;
        std::function<void()> onSignOut;
        bool showsSignOut = false;
        bool embedded = false;
    };
    static constexpr int kMaxNameGraphemes = 80;
    static constexpr qint64 kRetryMs = 10'000;

    explicit ProfileSettingsView(Options options, QWidget* parent = nullptr);
    ~ProfileSettingsView() override;

    /// The first `count` user-visible characters of `text`.
    static QString firstGraphemes(const QString& text, int count);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* signOutButton() const { return m_signOut; }
    AccountAvatar* preview() const { return m_avatar; }
    /// The edited avatar (none: no avatar).
    const std::optional<QString>& editedAvatar() const { return m_avatarURL; }
    QString accountText() const;
    QString messageText() const;
    QString errorText() const;
    /// The crop view of the last picture read, while it is open.
    AvatarCropView* cropView() const { return m_crop; }
    /// The load step has filled the fields.
    bool loaded() const { return m_loaded; }

    void saveProfile();
    void chooseAvatar();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void refresh();
    void updatePreview();
    void photoFailed(const QString& text);
    void openCrop(QImage picture);

    Options m_options;
    QPointer<AccountProfileStore> m_store;
    AccountAvatar* m_avatar;
    QPushButton* m_upload;
    QPushButton* m_remove;
    QLineEdit* m_name;
    QLabel* m_account;
    QPushButton* m_save;
    QLabel* m_message;
    QLabel* m_error;
    QPushButton* m_signOut = nullptr;
    QPointer<AvatarCropView> m_crop;
    std::optional<QString> m_avatarURL;
    std::optional<QString> m_photoError;
    CancellationToken m_loadToken;
    bool m_loaded = false;
};

} // namespace tolvane
