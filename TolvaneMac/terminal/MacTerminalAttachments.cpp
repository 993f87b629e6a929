/*
 * Puts an attachment and message bar below a content widget and sends the staged draft through the
 * store. Picked, pasted and photographed items take one path through handleItems() into the store,
 * whose changed signal makes refresh() bring the widgets in line. The store holds the draft,
 * attachments and uploads, while this class keeps only view state: whether it is shown, whether a
 * source is loading, and a generation id. send() hands the store callbacks that read this state
 * afresh, because a send can outlast the view.
 */
#include "TolvaneMac/terminal/MacTerminalAttachments.h"

#include "TolvaneKit/components/attachments/TerminalAttachmentChips.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/attachments/LinuxCameraPlatform.h"

#include <QtCore/QBuffer>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QMimeDatabase>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacTerminalAttachments::MacTerminalAttachments(SessionConversationTarget target, TerminalAttachmentStore& store,
                                               Terminal terminal, FilePicker* picker, QWidget* content, QWidget* parent,
                                               MacCameraPlatform* camera)
    : QWidget(parent), m_target(std::move(target)), m_store(store), m_terminal(std::move(terminal)), m_picker(picker),
      m_content(content)
{
    setObjectName(QStringLiteral("terminal-attachments"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Only the content has a stretch factor, so it takes the spare height and the bar keeps its
    // own.
    if (m_content) outer->addWidget(m_content, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("terminal-attachment-bar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Button);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(3);
    m_chips = new TerminalAttachmentChips(m_store, bar);
    column->addWidget(m_chips);
    m_loading = new QLabel(QStringLiteral("Preparing attachment…"), bar);
    m_loading->setObjectName(QStringLiteral("preparing-attachment"));
    m_loading->hide();
    column->addWidget(m_loading);

    m_messageBox = new QWidget(bar);
    auto* messageLayout = new QVBoxLayout(m_messageBox);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    m_message = new QPlainTextEdit(m_messageBox);
    m_message->setObjectName(QStringLiteral("terminal-attachment-message"));
    m_message->setAccessibleName(QStringLiteral("Add a message…"));
    // Room for three lines plus 12 pixels: a line spacing of 16 gives 60.
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 3 + 12);
    m_message->setPlainText(m_store.draft());
    messageLayout->addWidget(m_message);
    m_placeholder = new QLabel(QStringLiteral("Add a message…"), m_message->viewport());
    m_placeholder->setObjectName(QStringLiteral("terminal-attachment-placeholder"));
    // Clicks on the label fall through to the editor beneath it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    m_placeholder->move(4, 4);
    column->addWidget(m_messageBox);

    auto* row = new QHBoxLayout();
    if (!camera) {
        // The options take a plain pointer, so a camera made here needs an owner; one passed in is
        // not owned.
        m_ownCamera = std::make_unique<LinuxCameraPlatform>();
        camera = m_ownCamera.get();
    }
    MacAttachmentSources::Options sourceOptions;
    sourceOptions.photoPicker = m_picker;
    sourceOptions.camera = camera;
    // Asked at call time, since window() changes when this widget is moved into another window.
    sourceOptions.keyWindow = [this] { return window(); };
    m_sources = new MacAttachmentSources(std::move(sourceOptions), bar);
    m_sources->setObjectName(QStringLiteral("attachment-sources"));
    row->addWidget(m_sources);
    row->addStretch(1);
    m_send = new QToolButton(bar);
    m_send->setObjectName(QStringLiteral("send-terminal-message"));
    m_send->setAccessibleName(QStringLiteral("Send terminal message and attachments"));
    m_send->setText(QStringLiteral("↑"));
    m_send->setFixedSize(44, 44);
    QFont sendFont = m_send->font();
    sendFont.setPointSizeF(sendFont.pointSizeF() * 1.6);
    sendFont.setWeight(QFont::DemiBold);
    m_send->setFont(sendFont);
    row->addWidget(m_send);
    column->addLayout(row);
    outer->addWidget(bar);

    connect(m_sources, &MacAttachmentSources::filesRequested, this, &MacTerminalAttachments::chooseFiles);
    connect(m_sources, &MacAttachmentSources::attachmentsPicked, this,
            [this](const AttachmentResults& results) { handleItems(results.items); });
    connect(m_sources, &MacAttachmentSources::loadingChanged, this, [this](bool loading) {
        // Stored because refresh() also runs for store changes, when the loading state is not
        // passed along.
        m_loadingFlag = loading;
        refresh();
    });
    connect(m_send, &QToolButton::clicked, this, &MacTerminalAttachments::send);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        // Text that refresh() copies out of the store must not be written back as if it had been
        // typed.
        if (m_syncingDraft) return;
        m_store.setDraft(m_message->toPlainText());
    });
    connect(&m_store, &TerminalAttachmentStore::changed, this, &MacTerminalAttachments::refresh);
    // The application object gets the state changes, so the filter has to sit there. It then sees
    // the events of other objects too, which eventFilter() passes on untouched.
    qApp->installEventFilter(this);
    refresh();
}

MacTerminalAttachments::~MacTerminalAttachments()
{
    qApp->removeEventFilter(this);
}

bool MacTerminalAttachments::eventFilter(QObject* watched, QEvent* event)
{
    // A change of the application's state is a new view generation.
    if (watched == qApp && event->type() == QEvent::ApplicationStateChange) m_viewGeneration = QUuid::createUuid();
    return QWidget::eventFilter(watched, event);
}

void MacTerminalAttachments::showEvent(QShowEvent* event)
{
    // Showing and hiding both renew the id, so a generation taken before a tab was hidden no
    // longer matches after it returns.
    m_viewGeneration = QUuid::createUuid();
    m_active = true;
    QWidget::showEvent(event);
    // Whether the terminal takes input depends on state outside the store, so it is read again on
    // show.
    refresh();
}

void MacTerminalAttachments::hideEvent(QHideEvent* event)
{
    m_viewGeneration = QUuid::createUuid();
    m_active = false;
    QWidget::hideEvent(event);
}

void MacTerminalAttachments::refresh()
{
    // Typing has already put the same text in the store. Setting it again would reset the cursor
    // and the undo history, so only a real difference is copied.
    if (m_message->toPlainText() != m_store.draft()) {
        m_syncingDraft = true;
        m_message->setPlainText(m_store.draft());
        m_syncingDraft = false;
    }
    const bool staged = !m_store.attachments().isEmpty() || !m_store.uploads().isEmpty();
    const bool draft = !m_store.draft().isEmpty();
    // A pending item opens the message box but not the send button: with pending 1, nothing staged
    // and no draft, the box shows and m_send stays hidden.
    m_messageBox->setVisible(staged || draft || m_store.pending() >= 1);
    m_placeholder->setVisible(m_store.draft().isEmpty());
    m_message->setEnabled(!m_store.inserting());
    m_send->setVisible(staged || draft);
    // A missing callback counts as a terminal that takes no input.
    const bool canInsert = m_terminal.canInsert && m_terminal.canInsert();
    // One failed selection keeps the button disabled until the store's list of failures is empty
    // again.
    m_send->setEnabled(!m_store.inserting() && !m_loadingFlag && m_store.failedSelections().isEmpty() && canInsert);
    m_loading->setVisible(m_loadingFlag);
}

QString MacTerminalAttachments::sendGeneration() const
{
    const QUuid input = m_terminal.inputGeneration ? m_terminal.inputGeneration() : QUuid();
    // Both ids are joined as "view:input", so a change of either one gives a different string.
    // Without an input callback the second half is the null id.
    return m_viewGeneration.toString(QUuid::WithoutBraces) + QLatin1Char(':') + input.toString(QUuid::WithoutBraces);
}

void MacTerminalAttachments::handleItems(const QList<Item>& items)
{
    for (const Item& item : items) {
        // An item is either an error text or a usable input; errors go to the store as well, so a
        // bad file is reported beside the good ones.
        if (const auto* error = std::get_if<QString>(&item)) m_store.selectionFailed(*error);
        else m_store.enqueue(std::get<SessionAttachmentInput>(item));
    }
}

QList<MacTerminalAttachments::Item> MacTerminalAttachments::itemsFromFiles(const QStringList& paths)
{
    QList<Item> items;
    QMimeDatabase types;
    for (const QString& path : paths) {
        QFile file(path);
        const QString name = QFileInfo(path).fileName();
        // The limit is 25 × 1024 × 1024 bytes, and a file of exactly that size passes. Testing
        // before the read keeps a huge file out of memory. A path that does not exist has size 0
        // here and fails at open() instead.
        if (QFileInfo(path).size() > 26214400) {
            items.append(SessionAttachmentInputError(SessionAttachmentInputError::Case::tooLarge).errorDescription());
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            items.append(QStringLiteral("Could not read ") + name + QStringLiteral(": ") + file.errorString());
            continue;
        }
        try {
            items.append(SessionAttachmentInput::make(file.readAll(), name, types.mimeTypeForFile(path).name(), std::nullopt));
        } catch (const SessionAttachmentInputError& e) {
            // A rejected file becomes an error item in its place, and the loop goes on with the
            // remaining paths.
            items.append(e.errorDescription());
        }
    }
    return items;
}

QList<MacTerminalAttachments::Item> MacTerminalAttachments::itemsFromMimeData(const QMimeData& data)
{
    QStringList paths;
    // Links that are not local files are ignored.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    // Files win over image data when the clipboard offers both, which keeps their names and
    // original bytes.
    if (!paths.isEmpty()) return itemsFromFiles(paths);
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Encoded in memory as PNG, whatever format the clipboard held. A failure is returned as
        // an item, so it is shown and the paste still counts as handled.
        if (image.isNull() || !image.save(&buffer, "PNG")) return {QStringLiteral("The pasted image could not be read.")};
        try {
            return {SessionAttachmentInput::make(png, QStringLiteral("pasted-image.png"), QStringLiteral("image/png"), std::nullopt)};
        } catch (const SessionAttachmentInputError& e) {
            return {e.errorDescription()};
        }
    }
    return {};
}

bool MacTerminalAttachments::pasteMimeData(const QMimeData& data)
{
    const QList<Item> items = itemsFromMimeData(data);
    // False means there was neither a local file nor an image, as with plain text. An item that is
    // only an error gives true.
    if (items.isEmpty()) return false;
    handleItems(items);
    return true;
}

void MacTerminalAttachments::chooseFiles()
{
    if (!m_picker) return;
    const QStringList paths = m_picker->openFiles(QStringLiteral("Attach files"), QString());
    if (paths.isEmpty()) return; // cancelled
    handleItems(itemsFromFiles(paths));
}

void MacTerminalAttachments::send()
{
    // The task may go on after this widget is destroyed, so the callbacks test the guarded pointer
    // before using it. The store is captured separately and is not reached through the widget.
    QPointer<MacTerminalAttachments> self(this);
    TerminalAttachmentStore* store = &m_store;
    OwnedTask::start(this, QStringLiteral("terminal attachment send"), [self, store](CancellationToken) -> QCoro::Task<void> {
        auto current = [self]() -> std::optional<SessionConversationTarget> {
            // A hidden view has no current target, even though the object still exists.
            if (!self || !self->m_active) return std::nullopt;
            return self->m_target;
        };
        auto writable = [self] {
            // Stricter than the button's own test: the window must also not be minimised. It is
            // evaluated anew at each call, so a change during the send is noticed.
            return self && self->m_active && self->window() && !self->window()->isMinimized() && self->m_terminal.canInsert &&
                   self->m_terminal.canInsert();
        };
        // The empty string cannot equal a real generation, because those contain a colon.
        auto generation = [self] { return self ? self->sendGeneration() : QString(); };
        auto insert = [self](QString text) -> QCoro::Task<void> {
            // Throws instead of returning quietly, so text that was not typed is not taken for
            // inserted.
            if (!self || !self->m_terminal.insert) throw std::runtime_error("the terminal is gone");
            auto inserting = self->m_terminal.insert(std::move(text));
            co_await std::move(inserting);
        };
        auto sending = store->sendDraft(current, writable, generation, insert);
        co_await std::move(sending);
        // An exception from sendDraft() skips this signal, and so does a view destroyed during the
        // wait.
        if (self) Q_EMIT self->sendFinished();
    });
}

} // namespace tolvane
