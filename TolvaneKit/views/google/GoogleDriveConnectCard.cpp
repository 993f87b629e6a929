/*
 * Draws the Drive connection state as three sections built once in the constructor: status,
 * connect and client form. Their visibility and changing texts are set by sync, which reads the
 * picker store and its connections store and runs on their changed signals, on edits of the two
 * fields and after Copy. Clicks go the other way: Retry, Connect and Save hand a task to the
 * store's start, and sync shows the state the stores then report. After a successful save the
 * fields are cleared by the task itself.
 */
#include "TolvaneKit/views/google/GoogleDriveConnectCard.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/TNCard.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString kDriveCredentialsPage = QStringLiteral("https://console.cloud.google.com/apis/credentials");

QLabel* connectCardText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // With plain text, markup in a server's message appears as typed characters instead of being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(p);
    return label;
}

QLabel* connectCardSymbol(const QString& name, int side, const DynamicColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const qreal ratio = parent->devicePixelRatioF();
    // The image is drawn in device pixels and then tagged with the ratio, so it stays sharp at its
    // logical size: side 14 at ratio 2 asks for 28 pixels and shows as 14. Fractions are cut, so
    // at ratio 1.25 the 17.5 becomes 17.
    QImage image = SymbolIcon::symbolImage(name, int(side * ratio), color.resolve(parent));
    image.setDevicePixelRatio(ratio);
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(side, side);
    return label;
}

/// A danger line: the triangle and a text, with an id when given.
QWidget* connectCardErrorLine(QLabel*& text, const QString& id, QWidget* parent, int points = 13)
{
    // Returns the whole row and hands its text label back through the reference, because callers
    // need both: the label to set the message, the row to hide the triangle with it.
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(connectCardSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, RedesignPalette::danger, line), 0, Qt::AlignTop);
    text = connectCardText(QString(), DesignFont::system(points), RedesignPalette::danger, line);
    if (!id.isEmpty()) text->setObjectName(id);
    row->addWidget(text, 1);
    return line;
}

TNCard* connectCardSection(QWidget* content, QWidget* parent)
{
    return new TNCard(std::nullopt, std::nullopt, std::nullopt, TNCard::Tone::plain, content, parent);
}

} // namespace

// The store must be non-null and stay alive while the card uses it, since it is dereferenced here,
// in sync and in the click handlers; the clipboard may be null.
GoogleDriveConnectCard::GoogleDriveConnectCard(GoogleDrivePickerStore* store, Clipboard* clipboard, QWidget* parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("google-drive-connect-card"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Status: only the error and Retry.
    auto* status = new QWidget;
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(10);
    statusColumn->addWidget(connectCardErrorLine(m_statusError, QStringLiteral("google-drive-status-error"), status));
    auto* retry = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Retry"), status);
    retry->setSymbol(QStringLiteral("arrow.clockwise"));
    retry->setObjectName(QStringLiteral("google-drive-status-retry"));
    // The task gets the store and a cancellation token from start and captures nothing of the
    // card, so it does not depend on the card still existing.
    connect(retry, &QAbstractButton::clicked, this, [this] {
        m_store->start(QStringLiteral("drive check"), [](GoogleDrivePickerStore* s, CancellationToken t) { return s->loadInitial(t); });
    });
    statusColumn->addWidget(retry, 0, Qt::AlignLeft);
    m_statusSection = connectCardSection(status, page);
    column->addWidget(m_statusSection);

    // Connect.
    auto* connectBox = new QWidget;
    auto* connectColumn = new QVBoxLayout(connectBox);
    connectColumn->setContentsMargins(0, 0, 0, 0);
    connectColumn->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tile = new QLabel(connectBox);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    {
        const qreal ratio = devicePixelRatioF();
        QImage image = SymbolIcon::symbolImage(QStringLiteral("externaldrive.fill.badge.person.crop"), int(24 * ratio),
                                               RedesignPalette::accent.resolve(this));
        image.setDevicePixelRatio(ratio);
        tile->setPixmap(QPixmap::fromImage(image));
        tile->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(RedesignPalette::surface3.resolve(this).name()));
    }
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(connectCardText(QStringLiteral("Connect Google Drive"), DesignFont::system(15, QFont::DemiBold), RedesignPalette::text, connectBox));
    titles->addWidget(connectCardText(QStringLiteral("Browse and attach files, Docs, Sheets, Slides, and PDFs in chat."),
                                      DesignFont::system(13), RedesignPalette::muted, connectBox));
    header->addLayout(titles, 1);
    connectColumn->addLayout(header);
    connectColumn->addWidget(connectCardText(
        QStringLiteral("One Google sign-in connects Google Drive and Google Cloud across every CLI and machine. Google Docs, "
                       "Sheets, and Slides are automatically exported as PDF when attached."),
        DesignFont::system(13), RedesignPalette::muted, connectBox));
    QWidget* connectErrorLine = connectCardErrorLine(m_connectError, QStringLiteral("google-drive-connect-error"), connectBox);
    connectColumn->addWidget(connectErrorLine);
    // The card keeps just the label as a member, so the label carries a pointer to its row, which
    // lets sync show and hide both together. The status line needs none because its whole section
    // is hidden.
    m_connectError->setProperty("line", QVariant::fromValue<QObject*>(connectErrorLine));
    m_connect = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Connect Google"), connectBox);
    m_connect->setObjectName(QStringLiteral("google-drive-connect-button"));
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        m_store->start(QStringLiteral("drive connect"), [](GoogleDrivePickerStore* s, CancellationToken t) { return s->connectGoogleDrive(t); });
    });
    connectColumn->addWidget(m_connect, 0, Qt::AlignLeft);
    m_addClientFirst = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Add the client first"), connectBox);
    m_addClientFirst->setSymbol(QStringLiteral("lock.fill"));
    m_addClientFirst->setObjectName(QStringLiteral("google-drive-add-client-first"));
    // Stays disabled for good: it is a hint that takes the place of Connect Google while no client
    // is configured, and sync changes just its visibility.
    m_addClientFirst->setEnabled(false);
    connectColumn->addWidget(m_addClientFirst, 0, Qt::AlignLeft);
    m_connectSection = connectCardSection(connectBox, page);
    column->addWidget(m_connectSection);

    // The OAuth client.
    auto* client = new QWidget;
    auto* clientColumn = new QVBoxLayout(client);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(10);
    clientColumn->addWidget(connectCardText(QStringLiteral("Step 1: add your Google OAuth client"), DesignFont::system(14, QFont::DemiBold),
                                            RedesignPalette::text, client));
    clientColumn->addWidget(connectCardText(QStringLiteral("Create a Web application OAuth client at ") + kDriveCredentialsPage +
                                                QStringLiteral(" with this redirect address:"),
                                            DesignFont::system(12), RedesignPalette::muted, client));
    auto* redirectRow = new QHBoxLayout;
    redirectRow->setSpacing(8);
    m_redirect = connectCardText(QString(), DesignFont::monospaced(11), RedesignPalette::text, client);
    m_redirect->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two lines and two spare pixels: a line spacing of 14 gives 30.
    m_redirect->setMaximumHeight(QFontMetrics(m_redirect->font()).lineSpacing() * 2 + 2);
    redirectRow->addWidget(m_redirect, 1);
    m_copy = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Copy"), client);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_clipboard) {
            m_clipboard->setText(QString());
            m_clipboard->setText(m_store->connectionsStore()->redirectUrl());
        }
        m_copied = true;
        sync();
    });
    redirectRow->addWidget(m_copy, 0, Qt::AlignTop);
    clientColumn->addLayout(redirectRow);
    m_clientId = new QLineEdit(client);
    m_clientId->setPlaceholderText(QStringLiteral("Client ID"));
    m_clientId->setObjectName(QStringLiteral("google-drive-client-id"));
    m_clientSecret = new QLineEdit(client);
    m_clientSecret->setPlaceholderText(QStringLiteral("Client secret"));
    m_clientSecret->setObjectName(QStringLiteral("google-drive-client-secret"));
    m_clientSecret->setEchoMode(QLineEdit::Password);
    clientColumn->addWidget(m_clientId);
    clientColumn->addWidget(m_clientSecret);
    QWidget* clientErrorLine = connectCardErrorLine(m_clientError, QString(), client, 12);
    m_clientError->setProperty("line", QVariant::fromValue<QObject*>(clientErrorLine));
    clientColumn->addWidget(clientErrorLine);
    m_save = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Save client"), client);
    m_save->setObjectName(QStringLiteral("google-drive-save-client"));
    connect(m_save, &QAbstractButton::clicked, this, &GoogleDriveConnectCard::save);
    clientColumn->addWidget(m_save, 0, Qt::AlignLeft);
    m_clientSection = connectCardSection(client, page);
    column->addWidget(m_clientSection);
    column->addStretch(1);
    // Called after the page has its layout, as QScrollArea needs; the page, made without a parent,
    // belongs to the scroll area from here on.
    setWidget(page);

    // Edits rerun sync so that Save is enabled as soon as both fields hold text. sync writes
    // labels and buttons but not these fields, so it cannot trigger itself through them.
    connect(m_clientId, &QLineEdit::textChanged, this, &GoogleDriveConnectCard::sync);
    connect(m_clientSecret, &QLineEdit::textChanged, this, &GoogleDriveConnectCard::sync);
    connect(store, &GoogleDrivePickerStore::changed, this, &GoogleDriveConnectCard::sync);
    connect(store->connectionsStore(), &ConnectionsStore::changed, this, &GoogleDriveConnectCard::sync);
    // Must come last: sync uses the section, label and button pointers, which have no initial
    // value in the header. It sets the first visible state without waiting for a signal.
    sync();
}

// A failure in either store is enough, and it replaces both the connect section and the client
// form with Retry.
bool GoogleDriveConnectCard::statusLoadFailed() const
{
    return m_store->statusLoadFailed() || m_store->connectionsStore()->statusLoadFailed();
}

bool GoogleDriveConnectCard::clientConfigured() const
{
    // An unset google state counts as not configured, so unless the status load failed the client
    // form is shown until the store holds a state that says otherwise.
    const auto& google = m_store->connectionsStore()->google();
    return google && google->clientConfigured;
}

// Fields of spaces alone count as empty, since the texts are trimmed for the test. A running save
// is part of the test too, which keeps a second one from starting meanwhile.
bool GoogleDriveConnectCard::canSaveClient() const
{
    return !m_clientId->text().trimmed().isEmpty() && !m_clientSecret->text().trimmed().isEmpty() &&
           !m_store->connectionsStore()->clientSaving();
}

// The picker store's error wins, then the connections store's, then a fixed sentence, so the
// result always holds a value.
std::optional<QString> GoogleDriveConnectCard::statusErrorText() const
{
    if (m_store->error()) return m_store->error();
    if (m_store->connectionsStore()->error()) return m_store->connectionsStore()->error();
    return QStringLiteral("Could not check Google Drive connection status.");
}

// Unlike the status text this has no fallback: with no error in either place the result is empty
// and sync hides the row. While both errors are set, the picker's is the one shown.
std::optional<QString> GoogleDriveConnectCard::connectErrorText() const
{
    if (m_store->error()) return m_store->error();
    return m_store->connectionsStore()->connectError();
}

void GoogleDriveConnectCard::save()
{
    if (!canSaveClient()) return;
    // Copies are taken before the task starts, so it sends the values of the click and not later
    // edits.
    const QString id = m_clientId->text();
    const QString secret = m_clientSecret->text();
    // The card can be deleted while the request is awaited; the QPointer then turns null, which is
    // checked before the fields are touched.
    QPointer<GoogleDriveConnectCard> self(this);
    m_store->start(QStringLiteral("drive client save"), [self, id, secret](GoogleDrivePickerStore* s, CancellationToken t) -> QCoro::Task<void> {
        ConnectionsStore* connections = s->connectionsStore();
        const bool saved = co_await connections->saveGoogleClient(id, secret, t);
        // A failed save leaves both fields filled, so the owner can correct them and send them
        // again.
        if (!saved || !self) co_return;
        self->m_clientId->clear();
        self->m_clientSecret->clear();
    });
}

// Rewrites the whole visible state from the stores, so it does not matter which signal called it
// or how often. Load failed: the status section alone. Loaded without a client: the connect
// section with the disabled hint, plus the client form. Loaded with a client: the connect section
// with its button and no form.
void GoogleDriveConnectCard::sync()
{
    const ConnectionsStore* connections = m_store->connectionsStore();
    const bool failed = statusLoadFailed();
    const bool configured = clientConfigured();
    m_statusSection->setVisible(failed);
    m_connectSection->setVisible(!failed);
    m_clientSection->setVisible(!failed && !configured);
    m_statusError->setText(statusErrorText().value_or(QString()));

    const std::optional<QString> connectError = connectErrorText();
    if (auto* line = qobject_cast<QWidget*>(m_connectError->property("line").value<QObject*>())) line->setVisible(connectError.has_value());
    m_connectError->setText(connectError.value_or(QString()));
    m_connect->setVisible(configured);
    m_addClientFirst->setVisible(!configured);
    m_connect->setText(connections->connecting() ? QStringLiteral("Connecting Google\u2026") : QStringLiteral("Connect Google"));
    m_connect->setSymbol(connections->connecting() ? QString() : QStringLiteral("person.badge.key.fill"));
    // Off while a connect runs, so a second sign-in is not started from here.
    m_connect->setEnabled(!connections->connecting());

    m_redirect->setText(connections->redirectUrl());
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_copy->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    const std::optional<QString>& clientError = connections->clientError();
    if (auto* line = qobject_cast<QWidget*>(m_clientError->property("line").value<QObject*>())) line->setVisible(clientError.has_value());
    m_clientError->setText(clientError.value_or(QString()));
    m_save->setText(connections->clientSaving() ? QStringLiteral("Saving client\u2026") : QStringLiteral("Save client"));
    m_save->setSymbol(connections->clientSaving() ? QString() : QStringLiteral("checkmark.circle"));
    // clientSaving enters through canSaveClient, so the button is off during a save and comes back
    // afterwards only if both fields still hold text.
    m_save->setEnabled(canSaveClient());
}

} // namespace tolvane
