/*
 * Builds the form once in the constructor, then redraws it through sync from the store, two flags
 * and the text fields. Store changes, typing, folding the form and pressing Copy each lead back to
 * sync, so handlers set a flag rather than touch labels themselves. save checks the fields again,
 * hands copies of them to the store inside an OwnedTask and, on success, empties the fields and
 * folds the form. The store is held by a QPointer, and without it sync and save return at once.
 */
#include "TolvaneKit/views/connections/GoogleClientSection.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/connections/GoogleConnections.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Holds the bare host, without scheme or path, because it serves both the opened link and the
// instructions shown in the form; a change here reaches both.
constexpr const char* kClientConsoleHost = "console.cloud.google.com";

} // namespace

QUrl GoogleClientSection::credentialsConsoleURL()
{
    // Being a function-local static, the URL is built on the first call and later calls return
    // copies of it.
    static const QUrl url(QStringLiteral("https://") + QLatin1String(kClientConsoleHost) + QStringLiteral("/apis/credentials"));
    return url;
}

QString GoogleClientSection::activeRedirectURL(const QString& storeRedirect)
{
    // The label in sync and the Copy button both come through here, so the address copied follows
    // the same rule as the address shown.
    return storeRedirect.isEmpty() ? GoogleConnectionsResponse::defaultRedirectURL() : storeRedirect;
}

bool GoogleClientSection::canSave(const QString& clientId, const QString& secret, bool saving)
{
    // Trimming makes blanks count as empty: id "abc" with a secret of two spaces gives false,
    // while "abc" with "xyz" gives true unless a save is running.
    return !clientId.trimmed().isEmpty() && !secret.trimmed().isEmpty() && !saving;
}

GoogleClientSection::GoogleClientSection(ConnectionsStore* store, URLOpener* opener, Clipboard* clipboard, QWidget* parent)
    : Section(QStringLiteral("google-client-section"), parent)
    , m_store(store)
    , m_opener(opener)
    , m_clipboard(clipboard)
{
    using namespace ConnectionsViewParts;
    QVBoxLayout* column = rows();

    m_savedClient = text(QString(), DesignFont::system(13), RedesignPalette::text, this);
    m_savedClient->setObjectName(QStringLiteral("google-saved-client"));
    column->addWidget(m_savedClient);
    m_savedNotice = noticeLine(QStringLiteral("google-client-saved"), this);
    m_savedNotice->setText(QStringLiteral("Client saved"));
    column->addWidget(m_savedNotice);
    m_replace = new QToolButton(this);
    m_replace->setObjectName(QStringLiteral("google-replace-client"));
    m_replace->setText(QStringLiteral("Replace client"));
    m_replace->setAccessibleName(m_replace->text());
    m_replace->setCheckable(true);
    m_replace->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_replace->setArrowType(Qt::RightArrow);
    m_replace->setAutoRaise(true);
    // toggled fires for setChecked as well as for clicks, so save can fold the form by unchecking
    // the button. m_replacing is written here alone and so follows the button.
    connect(m_replace, &QToolButton::toggled, this, [this](bool open) {
        m_replacing = open;
        sync();
    });
    column->addWidget(m_replace, 0, Qt::AlignLeft);

    // The inputs, redirect row, error line and Save button share this one parent, so sync folds or
    // shows them together with a single setVisible.
    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->addWidget(text(QStringLiteral("Create a Web application OAuth client in Google Cloud Console (") + QLatin1String(kClientConsoleHost) +
                             QStringLiteral("/apis/credentials), add the redirect address below, then paste the Client ID and Client secret."),
                         DesignFont::system(12), SystemColors::secondary, m_form));
    auto* console = pill(TNPillButton::Kind::secondary, QStringLiteral("Open Google Cloud Credentials"), QStringLiteral("arrow.up.right.square"),
                         QStringLiteral("google-open-credentials-console"), m_form);
    connect(console, &QAbstractButton::clicked, this, [this] {
        if (m_opener) m_opener->open(credentialsConsoleURL());
    });
    form->addWidget(console, 0, Qt::AlignLeft);
    form->addWidget(text(QStringLiteral("Authorized redirect URI"), DesignFont::system(11, QFont::DemiBold), SystemColors::secondary, m_form));
    auto* redirectRow = new QHBoxLayout;
    redirectRow->setSpacing(8);
    m_redirect = text(QString(), DesignFont::monospaced(11), RedesignPalette::text, m_form);
    m_redirect->setObjectName(QStringLiteral("google-redirect-url"));
    // Selectable text lets the address be copied by hand as well as with the button.
    m_redirect->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Caps the label at two text lines plus 2 pixels: a line spacing of 14 gives a limit of 30.
    m_redirect->setMaximumHeight(QFontMetrics(m_redirect->font()).lineSpacing() * 2 + 2);
    redirectRow->addWidget(m_redirect, 1);
    m_copy = pill(TNPillButton::Kind::secondary, QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), QStringLiteral("google-copy-redirect-url"), m_form);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_clipboard && m_store) {
            m_clipboard->setText(QString());
            // The store is read at click time, so the copied address is the current one and not
            // the one from when the form was built.
            m_clipboard->setText(activeRedirectURL(m_store->redirectUrl()));
        }
        m_copiedRedirect = true;
        sync();
    });
    redirectRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    form->addLayout(redirectRow);
    m_clientId = new QLineEdit(m_form);
    m_clientId->setObjectName(QStringLiteral("google-client-id-field"));
    m_clientId->setPlaceholderText(QStringLiteral("Client ID"));
    m_clientId->setAccessibleName(QStringLiteral("Client ID"));
    form->addWidget(m_clientId);
    m_secret = new QLineEdit(m_form);
    m_secret->setObjectName(QStringLiteral("google-client-secret-field"));
    m_secret->setPlaceholderText(QStringLiteral("Client secret"));
    m_secret->setAccessibleName(QStringLiteral("Client secret"));
    m_secret->setEchoMode(QLineEdit::Password);
    form->addWidget(m_secret);
    m_error = failureLine(QStringLiteral("google-client-error"), m_form);
    form->addWidget(m_error);
    m_save = pill(TNPillButton::Kind::primary, QStringLiteral("Save client"), QStringLiteral("checkmark.circle"),
                  QStringLiteral("google-save-client-button"), m_form);
    connect(m_save, &QAbstractButton::clicked, this, &GoogleClientSection::save);
    form->addWidget(m_save, 0, Qt::AlignLeft);
    column->addWidget(m_form);

    // Typing runs sync because the Save button's enabled state depends on the text. These
    // connections come after the rows are built, since sync touches the labels, the form and both
    // buttons.
    connect(m_clientId, &QLineEdit::textChanged, this, &GoogleClientSection::sync);
    connect(m_secret, &QLineEdit::textChanged, this, &GoogleClientSection::sync);
    // connect needs a real sender, so a null store is skipped; the sync below then returns early
    // and the widgets keep their initial state.
    if (store) connect(store, &ConnectionsStore::changed, this, &GoogleClientSection::sync);
    sync();
}

void GoogleClientSection::save()
{
    // The null test must come first because clientSaving is read through the pointer. Repeating
    // canSave here keeps the rule even if the button's state is behind the store's.
    if (!m_store || !canSave(m_clientId->text(), m_secret->text(), m_store->clientSaving())) return;
    QPointer<ConnectionsStore> store = m_store;
    QPointer<GoogleClientSection> self(this);
    const QString id = m_clientId->text();
    const QString secret = m_secret->text();
    // The save goes on after this click handler returns, so the task captures guarded pointers and
    // string copies. The store may be gone before it starts, and the section may be deleted during
    // the wait.
    OwnedTask::start(this, QStringLiteral("google client save"), [store, self, id, secret](CancellationToken token) -> QCoro::Task<void> {
        if (!store) co_return;
        auto saving = store->saveGoogleClient(id, secret, token);
        const bool saved = co_await std::move(saving);
        // Throwing here skips the lines below, so a cancelled save leaves the typed id and secret
        // in place.
        token.throwIfCancelled();
        // A failed save also keeps both fields, so the user can correct them and try again.
        if (!saved || !self) co_return;
        self->m_clientId->clear();
        self->m_secret->clear();
        self->m_replace->setChecked(false);
        // Unchecking triggers sync only if the button was checked. On a first save it never was,
        // so this call covers that case.
        self->sync();
    });
}

// Safe to repeat: it derives each label and visibility afresh and never writes to the input
// fields, so running it on every keystroke does not disturb typing or loop through textChanged.
void GoogleClientSection::sync()
{
    if (!m_store) return;
    const std::optional<ConnectionsGoogleClient>& google = m_store->google();
    // A missing record and a record without a configured client are treated alike, and both lead
    // to the "Step 1" state.
    const bool configured = google && google->clientConfigured;
    setHeader(configured ? QStringLiteral("Google OAuth client") : QStringLiteral("Step 1: add your Google OAuth client"));
    m_savedClient->setVisible(configured);
    m_savedClient->setText(QStringLiteral("Saved client  ") + ConnectionsGoogleClient::masked(google ? google->clientId.value_or(QString()) : QString()));
    m_savedNotice->setVisible(configured && m_store->clientSaved() && !m_replacing);
    m_replace->setVisible(configured);
    m_replace->setArrowType(m_replacing ? Qt::DownArrow : Qt::RightArrow);
    // With a client configured, the form is hidden until "Replace client" is open; with none
    // configured it shows whatever m_replacing says. The saved notice gives way while the form is
    // open for a replacement.
    m_form->setVisible(!configured || m_replacing);
    m_redirect->setText(activeRedirectURL(m_store->redirectUrl()));
    m_copy->setText(m_copiedRedirect ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_copy->setSymbol(m_copiedRedirect ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    ConnectionsViewParts::showOptional(m_error, m_store->clientError());
    const bool saving = m_store->clientSaving();
    m_save->setText(saving ? QStringLiteral("Saving client…") : QStringLiteral("Save client"));
    m_save->setSymbol(saving ? QString() : QStringLiteral("checkmark.circle"));
    m_save->setEnabled(canSave(m_clientId->text(), m_secret->text(), saving));
}

} // namespace tolvane
