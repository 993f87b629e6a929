/*
 * Edits the profile's display name and avatar and writes them through the profile store. The name
 * field and m_avatarURL hold the local edits: load() fills them from the store when the view is
 * shown, updatePreview() draws them, and refresh() derives the account line, the error line and
 * the save button from the store's state. A new photo passes through chooseAvatar(), decoding and
 * openCrop(), and is saved as soon as it is cropped, while a changed name or a removed avatar
 * waits for saveProfile(). Coroutines hold guarded pointers to the view and the store and test
 * them again after an await.
 */
#include "TolvaneKit/views/account/ProfileSettingsView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SettingsEmbeddedCard.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/rail/AccountAvatar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/views/account/AvatarCropView.h"
#include "TolvaneKit/views/account/AvatarImageDecoder.h"

#include <QtCore/QFile>
#include <QtCore/QTextBoundaryFinder>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Starts hidden and empty; the text getters report a hidden line as an empty string. Plain text
// keeps markup in a message from being interpreted.
QLabel* profileTextLine(const DynamicColor& color, const QString& objectName, QWidget* parent)
{
    auto* label = new DesignLabel(QString(), DesignFont::callout(), color, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->hide();
    return label;
}

QPushButton* profileButton(const QString& title, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    // A fixed policy keeps the button at its own width; a column layout would otherwise stretch it
    // across the page.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The store is read from m_options because options has already been moved from, so m_options must
// stay declared before m_store. The signals are connected after the widgets exist, and the closing
// updatePreview() and refresh() give the first state without waiting for the store.
ProfileSettingsView::ProfileSettingsView(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_store(m_options.store)
{
    setObjectName(QStringLiteral("profile-settings"));
    if (!m_options.clock) m_options.clock = Clock::system();

    // The avatar group.
    auto* avatarGroup = new QWidget(this);
    auto* avatarColumn = new QVBoxLayout(avatarGroup);
    avatarColumn->setContentsMargins(0, 0, 0, 0);
    avatarColumn->setSpacing(8);
    m_avatar = new AccountAvatar(std::nullopt, 88, avatarGroup);
    avatarColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    auto* avatarButtons = new QHBoxLayout;
    m_upload = profileButton(QStringLiteral("Upload avatar"), QStringLiteral("profile-upload-avatar"), avatarGroup);
    m_remove = profileButton(QStringLiteral("Remove avatar"), QStringLiteral("profile-remove-avatar"), avatarGroup);
    avatarButtons->addWidget(m_upload);
    avatarButtons->addWidget(m_remove);
    avatarButtons->addStretch(1);
    avatarColumn->addLayout(avatarButtons);
    avatarColumn->addWidget(new DesignLabel(QStringLiteral("Any photo · it is resized for you"), DesignFont::caption2(),
                                            SystemColors::secondary, avatarGroup));

    // The name group.
    auto* nameGroup = new QWidget(this);
    auto* form = new QFormLayout(nameGroup);
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignLeft);
    m_name = new QLineEdit(nameGroup);
    m_name->setObjectName(QStringLiteral("profile-display-name"));
    m_name->setAccessibleName(QStringLiteral("Display name"));
    m_name->setMinimumWidth(260);
    form->addRow(QStringLiteral("Display name"), m_name);
    m_account = new DesignLabel(QString(), DesignFont::body(), SystemColors::primary, nameGroup);
    m_account->setObjectName(QStringLiteral("profile-signed-in-account"));
    m_account->setTextFormat(Qt::PlainText);
    m_account->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Signed-in account"), m_account);

    // The save group.
    auto* saveGroup = new QWidget(this);
    auto* saveColumn = new QVBoxLayout(saveGroup);
    saveColumn->setContentsMargins(0, 0, 0, 0);
    saveColumn->setSpacing(8);
    m_save = profileButton(QStringLiteral("Save profile"), QStringLiteral("profile-save"), saveGroup);
    m_save->setDefault(true);
    saveColumn->addWidget(m_save);
    m_message = profileTextLine(SystemColors::primary, QStringLiteral("profile-message"), saveGroup);
    m_error = profileTextLine(SystemColors::red, QStringLiteral("profile-error"), saveGroup);
    saveColumn->addWidget(m_message);
    saveColumn->addWidget(m_error);
    // The button exists just when asked for, so other code must not count on m_signOut being
    // there.
    if (m_options.showsSignOut) {
        m_signOut = profileButton(QStringLiteral("Sign out"), QStringLiteral("profile-sign-out"), saveGroup);
        saveColumn->addWidget(m_signOut);
        connect(m_signOut, &QPushButton::clicked, this, [this] {
            if (m_options.onSignOut) m_options.onSignOut();
        });
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Both layouts hold the same three groups in the same order; the embedded one wraps each in a
    // card and leaves out the title.
    if (!m_options.embedded) {
        auto* title = new DesignLabel(QStringLiteral("Profile & avatar"), DesignFont::title3(), SystemColors::primary, this);
        title->setObjectName(QStringLiteral("profile-title"));
        column->addWidget(title);
        for (QWidget* group : {avatarGroup, nameGroup, saveGroup}) column->addWidget(group);
    } else {
        for (QWidget* group : {avatarGroup, nameGroup, saveGroup}) column->addWidget(new SettingsEmbeddedCard({group}, this));
    }

    // Runs for typed and for programmatic changes alike, so the name set by load() is cut to the
    // same length.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString cut = firstGraphemes(text, kMaxNameGraphemes);
        if (cut != text) {
            // Without the blocker, setText() would emit textChanged again and re-enter this
            // handler; the preview and the button are brought up to date once, below.
            const QSignalBlocker quiet(m_name);
            m_name->setText(cut);
        }
        updatePreview();
        refresh();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // Clears the local choice alone. The stored avatar stays until "Save profile" sends the
        // empty value.
        m_avatarURL.reset();
        updatePreview();
    });
    connect(m_upload, &QPushButton::clicked, this, &ProfileSettingsView::chooseAvatar);
    connect(m_save, &QPushButton::clicked, this, &ProfileSettingsView::saveProfile);
    if (m_store) {
        // A store change redraws status, account and errors but leaves the name field and the
        // avatar choice alone, so an update arriving while the owner types does not overwrite the
        // edit.
        connect(m_store, &AccountProfileStore::profileChanged, this, &ProfileSettingsView::refresh);
        connect(m_store, &AccountProfileStore::errorChanged, this, &ProfileSettingsView::refresh);
        connect(m_store, &AccountProfileStore::savingChanged, this, &ProfileSettingsView::refresh);
    }
    updatePreview();
    refresh();
}

ProfileSettingsView::~ProfileSettingsView()
{
    m_loadToken.cancel();
}

// Counts user-perceived characters, so an emoji made of several code units is kept or dropped
// whole. With count 2, "abc" has boundaries at 1 and 2 and gives "ab"; for "a" the second step
// returns -1, and the text comes back unchanged, as does an empty one.
QString ProfileSettingsView::firstGraphemes(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

QString ProfileSettingsView::accountText() const { return m_account->text(); }
QString ProfileSettingsView::messageText() const { return m_message->isHidden() ? QString() : m_message->text(); }
QString ProfileSettingsView::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// A show starts a new load, whose result replaces unsaved edits of the name and the avatar.
void ProfileSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void ProfileSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The load step belongs to this appearance of the view.
    m_loadToken.cancel();
}

void ProfileSettingsView::load()
{
    // Ends the previous load first, so two of them cannot both fill the fields.
    m_loadToken.cancel();
    if (!m_store) return;
    QPointer<ProfileSettingsView> self(this);
    QPointer<AccountProfileStore> store = m_store;
    // Taken out as a plain pointer so the retry loop does not read m_options through a view that
    // may be gone.
    Clock* clock = m_options.clock;
    m_loadToken = OwnedTask::start(this, QStringLiteral("profile settings load"),
                                   [self, store, clock](CancellationToken token) -> QCoro::Task<void> {
                                       if (!store) co_return;
                                       co_await store->refresh(token);
                                       // Retries while there is an error and no profile at all. A
                                       // profile the store already holds ends the loop even if the
                                       // latest refresh failed, so the fields can still be filled.
                                       // The store is tested again after each wait, since it may
                                       // be destroyed meanwhile.
                                       while (store && !store->profile() && store->error() && !token.isCancelled()) {
                                           co_await clock->sleepFor(kRetryMs, token); // a cancelled wait ends the task
                                           if (!store) co_return;
                                           co_await store->refresh(token);
                                       }
                                       // A view hidden during the load has cancelled the token,
                                       // and its fields are then left as they were.
                                       if (!self || !store || token.isCancelled()) co_return;
                                       const std::optional<AccountProfile>& profile = store->profile();
                                       // If the text changes, this runs the textChanged handler
                                       // while m_avatarURL still holds the old picture; the
                                       // updatePreview() below corrects that. The explicit calls
                                       // are also needed because an unchanged name emits no
                                       // signal.
                                       self->m_name->setText(profile ? profile->displayName : QString());
                                       self->m_avatarURL = profile ? profile->avatarDataURL : std::nullopt;
                                       self->m_loaded = true;
                                       self->updatePreview();
                                       self->refresh();
                                   });
}

// Combines the stored account with the unsaved name and avatar, so the picture shows what a save
// would send. Without a loaded profile the account is empty.
void ProfileSettingsView::updatePreview()
{
    AccountProfile preview;
    preview.account = m_store && m_store->profile() ? m_store->profile()->account : QString();
    preview.displayName = m_name->text();
    preview.avatarDataURL = m_avatarURL;
    m_avatar->setProfile(preview);
}

// Safe to call repeatedly, since it recomputes everything from the store, the name field and
// m_photoError.
void ProfileSettingsView::refresh()
{
    const std::optional<AccountProfile> profile = m_store ? m_store->profile() : std::nullopt;
    const std::optional<QString> storeError = m_store ? m_store->error() : std::nullopt;
    if (profile) m_account->setText(profile->account);
    else m_account->setText(storeError ? QStringLiteral("Not available right now") : QStringLiteral("Loading…"));
    // Saving needs a loaded profile, an idle store and a name with more than spaces. Trimming
    // serves this test alone: saveProfile() sends the text as typed.
    m_save->setEnabled(m_store && !m_store->saving() && profile && !m_name->text().trimmed().isEmpty());
    // A photo failure takes precedence over the store's error and hides it until chooseAvatar()
    // resets m_photoError.
    const std::optional<QString> error = m_photoError ? m_photoError : storeError;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void ProfileSettingsView::saveProfile()
{
    // Relies on refresh() having kept the button current, so the conditions for saving are stated
    // in one place.
    if (!m_store || !m_save->isEnabled()) return;
    AccountProfilePatch patch;
    patch.displayName = m_name->text();
    patch.avatarDataURL = m_avatarURL;
    // Set even when the avatar is unchanged: the patch carries the current m_avatarURL, and an
    // empty one stands for a removed avatar.
    patch.changesAvatar = true;
    QPointer<ProfileSettingsView> self(this);
    QPointer<AccountProfileStore> store = m_store;
    // The save runs to its end even when the view goes away.
    OwnedTask::start(store.data(), QStringLiteral("profile save"), [self, store, patch](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        const bool saved = co_await store->save(patch);
        if (!saved || !self) co_return;
        self->m_message->setText(QStringLiteral("Profile saved across your devices."));
        self->m_message->show();
    });
}

// The text stays in m_photoError so that later refresh() calls, such as those from store signals,
// do not wipe it from the error line.
void ProfileSettingsView::photoFailed(const QString& text)
{
    m_photoError = text;
    Log::failure(QStringLiteral("avatar upload failed: ") + text);
    refresh();
}

void ProfileSettingsView::chooseAvatar()
{
    if (!m_options.filePicker) return;
    const QStringList picked = m_options.filePicker->openFiles(
        QStringLiteral("Choose an avatar"), QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)"));
    // An empty list or an empty first path leaves an earlier photo error in place; further picked
    // files are ignored.
    if (picked.isEmpty() || picked.first().isEmpty()) return;
    const QString unreadable = AvatarCropError(AvatarCropError::Case::invalidImage).description();
    QFile file(picked.first());
    if (!file.open(QIODevice::ReadOnly)) return photoFailed(file.errorString());
    // A file past the bound is refused before it is read.
    if (file.size() > AvatarImageDecoder::maxFileBytes) return photoFailed(unreadable);
    // Asks for one byte past the bound, because the size reported above may be too small, for
    // instance if the file grew. A longer file then yields 20971521 bytes against the bound of
    // 20971520 and is refused.
    const QByteArray bytes = file.read(AvatarImageDecoder::maxFileBytes + 1);
    if (bytes.size() > AvatarImageDecoder::maxFileBytes) return photoFailed(unreadable);
    // Clears the earlier failure once the new file has been read, so the old message is not shown
    // while this one is decoded.
    m_photoError.reset();
    refresh();
    QPointer<ProfileSettingsView> self(this);
    OwnedTask::start(this, QStringLiteral("avatar read"), [self, bytes, unreadable](CancellationToken token) -> QCoro::Task<void> {
        std::optional<QImage> picture;
        try {
            picture = co_await AvatarImageDecoder::decodeAsync(bytes);
        } catch (const AvatarCropError&) {
        }
        // Tested before either outcome, since photoFailed() and openCrop() both use the view.
        if (!self || token.isCancelled()) co_return;
        if (!picture) co_return self->photoFailed(unreadable);
        self->openCrop(std::move(*picture));
    });
}

void ProfileSettingsView::openCrop(QImage picture)
{
    // A crop dialog still open from an earlier pick is replaced, so its frame cannot be used after
    // the new one appears.
    if (m_crop) m_crop->deleteLater();
    QPointer<ProfileSettingsView> self(this);
    QPointer<AccountProfileStore> store = m_store;
    auto use = [self, store](QString dataURL) -> QCoro::Task<void> {
        if (!self) co_return;
        // Set before the save, so the preview changes at once. If the save fails the choice
        // remains, and "Save profile" can send it again.
        self->m_avatarURL = dataURL;
        self->m_message->hide();
        self->updatePreview();
        if (!store) co_return;
        AccountProfilePatch patch;
        // Sends the stored name instead of the field's text, so an unsaved name edit is not saved
        // along with the avatar. The field serves as a fallback when no profile is loaded.
        patch.displayName = store->profile() ? store->profile()->displayName : self->m_name->text();
        patch.avatarDataURL = dataURL;
        patch.changesAvatar = true;
        const bool saved = co_await store->save(patch);
        if (!saved || !self) co_return;
        self->m_message->setText(QStringLiteral("Avatar saved."));
        self->m_message->show();
    };
    m_crop = new AvatarCropView(std::move(picture), use, this);
    m_crop->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and leaves the dialog window-modal; the result arrives through the
    // action passed in, not through a return value.
    m_crop->open();
}

} // namespace tolvane
