/*
 * Fetches one file of a session and shows it in a dialog whose stack has a page for loading, for
 * failure and for the ways a file can be shown. The constructor builds these pages once and starts
 * load; load fetches the bytes in a coroutine and hands them to present, which classifies them and
 * picks the page. A picture or PDF that turns out unreadable falls back to presentOther. m_state
 * and m_kind are set before stateChanged goes out, so a listener reads the new values. Retry runs
 * load again, and openOutside resolves the same route against the client's base address.
 */
#include "TolvaneMac/transcript/SessionFileQuickPreview.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/sidepanel/RailFilesView.h"
#include "TolvaneMac/transcript/SessionFilePdfView.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionFileQuickPreview::SessionFileQuickPreview(QString path, SessionConversationTarget target, APIClient client,
                                                 QWidget* parent, URLOpener* opener)
    : QDialog(parent)
    , m_path(std::move(path))
    , m_target(std::move(target))
    , m_client(std::move(client))
    , m_opener(opener)
    , m_stack(new QStackedWidget(this))
    , m_loading(new QLabel(QStringLiteral("Loading file…"), this))
    , m_failure(new QWidget(this))
    , m_image(new QLabel(this))
    , m_text(new QPlainTextEdit(this))
    , m_pdf(new SessionFilePdfView(this))
    , m_other(new QWidget(this))
    , m_otherSize(new QLabel(m_other))
    , m_otherNote(new QLabel(m_other))
    , m_openRefused(new QLabel(m_other))
{
    setObjectName(QStringLiteral("session-file-preview"));
    // Blocks the parent window while the sheet is open, not the application's other windows.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QFileInfo(m_path).fileName());
    resize(720, 560);
    auto* column = new QVBoxLayout(this);
    m_loading->setAlignment(Qt::AlignCenter);
    auto* failureColumn = new QVBoxLayout(m_failure);
    auto* failureText = new QLabel(QStringLiteral("Could not open this file."), m_failure);
    failureText->setObjectName(QStringLiteral("session-file-preview-failure"));
    failureText->setAlignment(Qt::AlignCenter);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_failure);
    retry->setObjectName(QStringLiteral("session-file-preview-retry"));
    failureColumn->addStretch(1);
    failureColumn->addWidget(failureText);
    failureColumn->addWidget(retry, 0, Qt::AlignCenter);
    failureColumn->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &SessionFileQuickPreview::load);
    auto* imageScroll = new QScrollArea(this);
    // The scroll area does not resize the label, so present has to adjust the label's size after
    // setting a picture.
    imageScroll->setWidget(m_image);
    imageScroll->setAlignment(Qt::AlignCenter);
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("session-file-preview-text"));
    // The order of these calls matters: present selects the picture page by its index, 2, so a
    // page added before imageScroll would shift it.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(imageScroll);
    m_stack->addWidget(m_text);
    m_stack->addWidget(m_pdf);

    // Neither a picture, a PDF nor text: what it is, never its bytes.
    m_other->setObjectName(QStringLiteral("session-file-preview-other"));
    auto* otherColumn = new QVBoxLayout(m_other);
    auto* otherName = new QLabel(QFileInfo(m_path).fileName(), m_other);
    otherName->setObjectName(QStringLiteral("session-file-preview-name"));
    otherName->setAccessibleName(QStringLiteral("File name"));
    otherName->setAlignment(Qt::AlignCenter);
    otherName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont nameFont = otherName->font();
    nameFont.setBold(true);
    otherName->setFont(nameFont);
    m_otherSize->setObjectName(QStringLiteral("session-file-preview-size"));
    m_otherSize->setAccessibleName(QStringLiteral("File size"));
    m_otherSize->setAlignment(Qt::AlignCenter);
    m_otherNote->setObjectName(QStringLiteral("session-file-preview-note"));
    m_otherNote->setAlignment(Qt::AlignCenter);
    m_otherNote->setWordWrap(true);
    m_otherNote->setForegroundRole(QPalette::PlaceholderText);
    auto* openWith = new QPushButton(QStringLiteral("Open with…"), m_other);
    openWith->setObjectName(QStringLiteral("session-file-preview-open-with"));
    openWith->setAccessibleName(QStringLiteral("Open with…"));
    openWith->setToolTip(QStringLiteral("Open the file from the server in your browser"));
    // Without an opener the button could do nothing, so it is hidden.
    openWith->setVisible(m_opener != nullptr);
    connect(openWith, &QPushButton::clicked, this, &SessionFileQuickPreview::openOutside);
    m_openRefused->setObjectName(QStringLiteral("session-file-preview-open-refused"));
    m_openRefused->setText(QStringLiteral("The file could not be opened outside the app."));
    m_openRefused->setAlignment(Qt::AlignCenter);
    // Appears after a failed attempt in openOutside and is hidden again whenever presentOther
    // runs.
    m_openRefused->hide();
    otherColumn->addStretch(1);
    otherColumn->addWidget(otherName);
    otherColumn->addWidget(m_otherSize);
    otherColumn->addWidget(m_otherNote);
    otherColumn->addWidget(openWith, 0, Qt::AlignCenter);
    otherColumn->addWidget(m_openRefused);
    otherColumn->addStretch(1);
    m_stack->addWidget(m_other);
    column->addWidget(m_stack, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("session-file-preview-done"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
    // Emits stateChanged before a caller can have connected to it, so a new owner has to read
    // state() for the first state.
    load();
}

QString SessionFileQuickPreview::routePath(const SessionConversationTarget& target, const QString& path)
{
    // Encodes each value by itself, so that a separator inside it cannot end the parameter:
    // "/tmp/a&b c.txt" becomes "%2Ftmp%2Fa%26b%20c.txt". The result is plain ASCII, so fromLatin1
    // loses nothing.
    auto q = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // The four values go into a single arg call, which replaces the markers in one pass. Chained
    // calls would take the "%2" of an encoded "%2F" for a marker and corrupt the address.
    return QStringLiteral("/api/home/session-file?machine=%1&cli=%2&id=%3&path=%4")
        .arg(q(target.machine), q(target.cli), q(target.id), q(path));
}

// Starts the fetch, at construction and for each Retry. A load still running is cancelled first,
// so that its late answer cannot overwrite the new one.
void SessionFileQuickPreview::load()
{
    m_task.cancel();
    m_state = State::loading;
    // shownKind must not report the previous result while a new load runs.
    m_kind.reset();
    m_stack->setCurrentWidget(m_loading);
    Q_EMIT stateChanged();
    // The old token stays cancelled, so the new load needs one of its own.
    m_task = CancellationToken();
    OwnedTask::start(
        this, QStringLiteral("file preview"),
        [this, client = m_client, route = routePath(m_target, m_path)](CancellationToken token) -> QCoro::Task<void> {
            QByteArray bytes;
            bool ok = true;
            try {
                bytes = co_await client.getData(Endpoint::railPath(route), token);
            } catch (const CancelledError&) {
                // A cancelled load is not a failure: it is passed on, and the sheet keeps the
                // state that the newer load has set.
                throw;
            } catch (...) {
                // Noted here and handled below, after the check for cancellation, so that an error
                // from a load that has been replaced does not show the failure page.
                ok = false;
            }
            // Must come before the first change to the dialog after the wait, for success and
            // failure alike.
            token.throwIfCancelled();
            if (!ok) {
                m_state = State::failed;
                m_stack->setCurrentWidget(m_failure);
                Q_EMIT stateChanged();
                co_return;
            }
            present(bytes);
        },
        m_task);
}

// Shows the bytes by kind and finishes the load. The kind from classify is a first answer: a
// picture that does not decode or a PDF that does not open is changed to other. Text is cut to its
// first 4 MiB (4,194,304 bytes), which limits what the text widget has to lay out.
void SessionFileQuickPreview::present(const QByteArray& bytes)
{
    SessionFileKind kind = SessionFileKinds::classify(m_path, bytes);
    bool damagedPdf = false;
    if (kind == SessionFileKind::image) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The limit is in megabytes and static in Qt, so it holds for the image readers of the
        // whole process. A picture of 10,000 by 10,000 pixels at 4 bytes each needs about 381 MB;
        // it is refused, read returns null, and the file is shown as other.
        reader.setAllocationLimit(256);
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_image->setPixmap(QPixmap::fromImage(image));
            // Gives the label the picture's full size, so that the scroll area can scroll over it.
            m_image->adjustSize();
            m_stack->setCurrentIndex(2);
        } else {
            kind = SessionFileKind::other;
        }
    } else if (kind == SessionFileKind::pdf) {
        // Shown first, so that the pages are laid out at the sheet's width.
        m_stack->setCurrentWidget(m_pdf);
        if (m_pdf->load(bytes)) {
            // Lets Page Up and Page Down work at once, without a click on a page.
            m_pdf->setFocus(Qt::OtherFocusReason);
        } else {
            kind = SessionFileKind::other;
            damagedPdf = true;
        }
    } else if (kind == SessionFileKind::text) {
        // HTML and every other text show as plain text.
        m_text->setPlainText(QString::fromUtf8(bytes.left(4 * 1024 * 1024)));
        m_stack->setCurrentWidget(m_text);
    }
    // Reached by files classified as other and by the two fallbacks above; damagedPdf selects the
    // note.
    if (kind == SessionFileKind::other) presentOther(bytes.size(), damagedPdf);
    // Stored after the fallbacks, so shownKind tells what is on screen: a broken picture reports
    // other, not image.
    m_kind = kind;
    m_state = State::shown;
    Q_EMIT stateChanged();
}

// The size is that of the bytes received. A refusal left from an earlier attempt is hidden, since
// it does not belong to this result.
void SessionFileQuickPreview::presentOther(qint64 size, bool damagedPdf)
{
    m_otherSize->setText(RailFilesView::sizeText(size));
    m_otherNote->setText(damagedPdf ? QStringLiteral("This PDF could not be read here.")
                                    : QStringLiteral("This kind of file cannot be previewed here."));
    m_openRefused->hide();
    m_stack->setCurrentWidget(m_other);
}

void SessionFileQuickPreview::openOutside()
{
    if (!m_opener) return;
    // Gives no address when the route cannot be resolved against the base URL; this is treated
    // like a refusal by the opener.
    const std::optional<QUrl> address = ServerOrigin::resolve(m_client.baseURL(), routePath(m_target, m_path));
    // Only a web address leaves the app (the opener refuses every other scheme).
    const bool opened = address && m_opener->open(*address);
    // A successful attempt also clears the message left by a failed one.
    m_openRefused->setVisible(!opened);
}

} // namespace tolvane
