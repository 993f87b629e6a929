/*
 * Wraps a message's content with an optional button row and a context menu, and carries out what
 * they offer. Buttons and menu entries call the same action methods, most of which end in
 * setFeedback(); that stores the text, redraws the row through refreshRow() and starts a countdown
 * for the short-lived texts. The image actions both go through renderBubble(), and the text sheet
 * is a separate window tracked by m_sheet. Menus, sheets and callbacks can outlast this widget, so
 * their handlers test a QPointer before using it.
 */
#include "TolvaneKit/views/chat/ChatMessageActions.h"

#include "TolvaneKit/components/ChatBubbleImageRenderer.h"
#include "TolvaneKit/components/ChatMessageLinkMenu.h"
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/chat/MessageCopyFormats.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"

#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtCore/QSaveFile>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The icon of a symbol at a pixel size in a colour, made once: every
/// message row shows the same few (main thread, as widgets are).
QIcon messageSymbolIcon(const QString& name, int pixels, const QColor& colour)
{
    static QHash<QString, QIcon> icons;
    // The key joins name, size and colour with its alpha, as in "checkmark:32:ff808080", so a
    // change of theme colour makes a new entry instead of returning the old one.
    const QString key = name + QLatin1Char(':') + QString::number(pixels) + QLatin1Char(':') +
                        QString::number(colour.rgba(), 16);
    if (const auto found = icons.constFind(key); found != icons.constEnd()) return *found;
    // Bounds the cache by dropping it whole. Buttons keep their icons, because QIcon shares its
    // data by reference count.
    if (icons.size() >= 256) icons.clear();
    const QIcon icon(QPixmap::fromImage(SymbolIcon::symbolImage(name, pixels, colour)));
    icons.insert(key, icon);
    return icon;
}

QIcon messageActionIcon(const QString& name, QWidget* widget)
{
    return messageSymbolIcon(name, 32, RedesignPalette::text2.resolve(widget));
}

QPushButton* messageRowButton(const QString& symbol, int iconSize, int frame, const QString& label, const QString& id,
                              QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(id);
    button->setFlat(true);
    button->setFixedSize(frame, frame);
    button->setIconSize(QSize(iconSize, iconSize));
    // The image has twice the icon's side, which keeps it sharp on dense screens.
    button->setIcon(messageSymbolIcon(symbol, iconSize * 2, RedesignPalette::dim.resolve(parent)));
    button->setAccessibleName(label);
    button->setToolTip(label);
    return button;
}

/// Counts the clipboard's changes: "something reached it" is a change seen.
qint64 messageClipboardChanges()
{
    static qint64 changes = 0;
    // The static initialiser runs once, so repeated calls do not connect again and a single change
    // is counted once. Counting starts with the first call of this function.
    static const bool connected = [] {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, qApp, [] { ++changes; });
        return true;
    }();
    Q_UNUSED(connected);
    return changes;
}

} // namespace

// Matching is by exact text. A success sentence passed to setFeedback() must be listed here word
// for word, or it stays on screen until the next feedback.
const QStringList& ChatMessageActions::transientFeedback()
{
    static const QStringList texts{QStringLiteral("Copied"), QStringLiteral("Nothing selected."),
                                   QStringLiteral("Image saved."), QStringLiteral("Image copied."),
                                   QStringLiteral("Saved to Photos.")};
    return texts;
}

ChatMessageActions::ChatMessageActions(Inputs inputs, Environment environment, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_environment(std::move(environment))
    , m_content(content)
{
    setObjectName(QStringLiteral("message-actions"));
    // The result is ignored; the call makes sure the counter is connected before the first
    // copySelection().
    messageClipboardChanges();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The widget sizes itself like its content, but with height depending on width, so that a
    // layout above asks again when wrapped text gets a new width.
    QSizePolicy policy = content ? content->sizePolicy() : sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (content) {
        // The content keeps its own width at the aligned side. A row of its
        // own, not an aligned item: a column measures an aligned item's
        // height at the full width and then gives it less, which cut wrapped
        // text off in wide windows.
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        // Stretch takes up the space on the side away from the alignment: before the content for
        // right, after it for left, and on both sides for centre.
        if (m_inputs.alignment & (Qt::AlignRight | Qt::AlignHCenter)) line->addStretch(1);
        line->addWidget(content);
        if (m_inputs.alignment & (Qt::AlignLeft | Qt::AlignHCenter)) line->addStretch(1);
        column->addLayout(line);
    }
    // Without the row the menu and the feedback signal still work, as refreshRow() tests the row's
    // pointers before using them.
    if (!m_inputs.showsRow) return;

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_copyButton = messageRowButton(QStringLiteral("doc.on.doc"), 16, 40, QStringLiteral("Copy full message"),
                                    QStringLiteral("message-copy"), this);
    connect(m_copyButton, &QPushButton::clicked, this, [this] { copy(); });
    row->addWidget(m_copyButton);
    if (m_inputs.reply && m_environment.replyHandler) {
        QPushButton* replyButton = messageRowButton(QStringLiteral("arrowshape.turn.up.left"), 16, 40,
                                                    QStringLiteral("Reply"), QStringLiteral("message-reply"), this);
        connect(replyButton, &QPushButton::clicked, this, [this] { reply(); });
        row->addWidget(replyButton);
    }
    QPushButton* save = messageRowButton(QStringLiteral("square.and.arrow.down"), 15, 36, QStringLiteral("Save image"),
                                         QStringLiteral("message-save-image"), this);
    connect(save, &QPushButton::clicked, this, [this] { saveAsImage(); });
    row->addWidget(save);
    // The feedback line ("Copied"…) is made when there is first something to say.
    m_buttonRow = row;
    m_saveButton = save;
    // The stretch goes to the front for a right-aligned message and to the end otherwise, so the
    // buttons sit on the same side as the content.
    if (m_inputs.alignment & Qt::AlignRight) row->insertStretch(0, 1);
    else row->addStretch(1);
    column->addLayout(row);
}

ChatMessageActions::~ChatMessageActions()
{
    m_feedbackTimer.cancel();
    if (m_sheet) {
        // The sheet lives in a window of its own, so it is closed down here. Deleting that window
        // takes the sheet with it; a sheet that is its own window is deleted directly.
        // deleteLater() lets a handler still running in it finish first.
        if (QWidget* window = m_sheet->window(); window != m_sheet) window->deleteLater();
        else m_sheet->deleteLater();
    }
}

// ---- Menu --------------------------------------------------------------------

bool ChatMessageActions::canCopySelection() const
{
    // The focused text view is asked first, even if it lies outside this message, and the views in
    // the content after it. copySelection() searches in the same order, so the entry appears when
    // that method has something to copy.
    if (auto* focused = qobject_cast<ReadableTextView*>(QApplication::focusWidget()); focused && focused->hasSelection())
        return true;
    const QList<ReadableTextView*> views = m_content ? m_content->findChildren<ReadableTextView*>() : QList<ReadableTextView*>{};
    return std::any_of(views.begin(), views.end(), [](ReadableTextView* view) { return view->hasSelection(); });
}

QMenu* ChatMessageActions::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent ? parent : this);
    menu->setObjectName(QStringLiteral("message-menu"));
    // The menu may have another parent and outlive this widget, so its handlers hold this guard.
    QPointer<ChatMessageActions> self(this);
    auto chosen = [self] {
        if (self && self->m_environment.menuActionChosen) self->m_environment.menuActionChosen();
    };
    auto item = [&](const QString& symbol, const QString& title, const QString& id, std::function<void()> action) {
        QAction* a = menu->addAction(messageActionIcon(symbol, this), title);
        a->setObjectName(id);
        // action captures this without a guard, which is why self is tested before it runs.
        // chosen() tests again, since the action itself may have led to the widget's deletion.
        connect(a, &QAction::triggered, menu, [self, action, chosen] {
            if (!self) return;
            action();
            chosen();
        });
        return a;
    };
    // Decided when the menu is built; a selection made later does not add the entry.
    if (canCopySelection())
        item(QStringLiteral("text.cursor"), QStringLiteral("Copy selection"), QStringLiteral("message-menu-copy-selection"),
             [this] { copySelection(); });
    if (m_inputs.reply && m_environment.replyHandler)
        item(QStringLiteral("arrowshape.turn.up.left"), QStringLiteral("Reply"), QStringLiteral("message-menu-reply"),
             [this] { reply(); });
    if (m_inputs.undoSend)
        item(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo send"), QStringLiteral("message-menu-undo-send"),
             [this] { m_inputs.undoSend(); });
    item(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), QStringLiteral("message-menu-copy"), [this] { copy(); });
    // Links are gathered from the message text now, and the handlers receive the one that was
    // picked.
    ChatMessageLinkMenuItems::addTo(
        menu, ChatMessageLinks::collect(m_inputs.text),
        [self, chosen](const ChatMessageLink& link) {
            if (!self) return;
            self->copyLink(link);
            chosen();
        },
        [self, chosen](const ChatMessageLink& link) {
            if (!self) return;
            self->openLink(link);
            chosen();
        });
    // The message text is itself the Markdown source, so it is copied unconverted.
    item(QStringLiteral("number"), QStringLiteral("Copy as Markdown"), QStringLiteral("message-menu-copy-markdown"),
         [this] { copyFormat(m_inputs.text); });
    item(QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Copy as HTML"),
         QStringLiteral("message-menu-copy-html"), [this] { copyFormat(MessageCopyFormats::html(m_inputs.text)); });
    item(QStringLiteral("text.alignleft"), QStringLiteral("Copy as text"), QStringLiteral("message-menu-copy-text"),
         [this] { copyFormat(MessageCopyFormats::plain(m_inputs.text)); });
    item(QStringLiteral("text.cursor"), QStringLiteral("Select text"), QStringLiteral("message-menu-select-text"),
         [this] { selectText(); });
    if (m_environment.selectMoreHandler) {
        QAction* more = menu->addAction(messageActionIcon(QStringLiteral("checklist"), this), QStringLiteral("Select more\u2026"));
        more->setObjectName(QStringLiteral("message-menu-select-more"));
        connect(more, &QAction::triggered, menu, [self, chosen] {
            if (!self) return;
            // Reported before the handler runs, the other way round from the other entries. The
            // callback may delete this widget, hence the second test of self.
            chosen();
            if (self && self->m_environment.selectMoreHandler) self->m_environment.selectMoreHandler();
        });
    }
    item(QStringLiteral("photo.on.rectangle"), QStringLiteral("Save image"), QStringLiteral("message-menu-save-image"),
         [this] { saveAsImage(); });
    item(QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("Copy as image"),
         QStringLiteral("message-menu-copy-image"), [this] { copyAsImage(); });
    return menu;
}

void ChatMessageActions::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing. Without this, each
    // right click would leave another menu behind as a child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// ---- Feedback ----------------------------------------------------------------

void ChatMessageActions::setFeedback(std::optional<QString> text)
{
    m_feedback = std::move(text);
    refreshRow();
    Q_EMIT feedbackChanged();
    // A new generation: the previous clearing wait is dropped.
    m_feedbackTimer.cancel();
    // Failure sentences are not in the list and so stay until another feedback replaces them.
    if (!m_feedback || !transientFeedback().contains(*m_feedback)) return;
    Clock* clock = m_environment.clock ? m_environment.clock : Clock::system();
    m_feedbackTimer = OwnedTask::start(this, QStringLiteral("message feedback timer"),
                                       [this, clock](CancellationToken token) -> QCoro::Task<void> {
                                           co_await clock->sleepFor(feedbackMs, token);
                                           // Stops a cancelled wait before it can clear the text
                                           // that came after its own.
                                           token.throwIfCancelled();
                                           m_feedback.reset();
                                           refreshRow();
                                           Q_EMIT feedbackChanged();
                                       });
}

void ChatMessageActions::refreshRow()
{
    if (m_copyButton) {
        const QString symbol = m_feedback == QStringLiteral("Copied") ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
        m_copyButton->setIcon(messageSymbolIcon(symbol, 32, RedesignPalette::dim.resolve(this)));
        m_copyButton->setProperty("symbol", symbol);
    }
    // Made on first need, and only where a button row exists, which spares a label for messages
    // nobody acts on.
    if (!m_feedbackLabel && m_feedback && m_buttonRow) {
        m_feedbackLabel = new QLabel(this);
        m_feedbackLabel->setObjectName(QStringLiteral("message-feedback"));
        m_feedbackLabel->setTextFormat(Qt::PlainText);
        QFont small = m_feedbackLabel->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_feedbackLabel->setFont(small);
        QPalette palette = m_feedbackLabel->palette();
        palette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
        m_feedbackLabel->setPalette(palette);
        // Placed by the save button's index rather than a fixed one, as a reply button or a
        // leading stretch shifts it. This keeps the text ahead of a trailing stretch and right
        // beside the buttons.
        m_buttonRow->insertWidget(m_buttonRow->indexOf(m_saveButton) + 1, m_feedbackLabel);
    }
    if (m_feedbackLabel) {
        m_feedbackLabel->setText(m_feedback.value_or(QString()));
        m_feedbackLabel->setVisible(m_feedback.has_value());
    }
}

// ---- Actions -----------------------------------------------------------------

bool ChatMessageActions::copy()
{
    bool written = true;
    // An injected copyText says itself whether it worked. The built-in route puts both the source
    // text and its HTML on the clipboard and gives no result here, so it counts as written.
    if (m_inputs.copyText) {
        written = m_inputs.copyText(m_inputs.text);
    } else {
        RichClipboard::copy(m_inputs.text, MessageCopyFormats::html(m_inputs.text));
    }
    setFeedback(written ? QStringLiteral("Copied") : QStringLiteral("Could not copy. Try Select text."));
    if (!written) {
        Log::failure(QStringLiteral("whole-message clipboard write failed"));
        reportCopyFailure();
    }
    return written;
}

void ChatMessageActions::reportCopyFailure()
{
    // The task below belongs to the application and captures the outbox pointer rather than this
    // widget, so deleting the message does not end the report. The outbox must therefore live
    // until the task is done.
    ErrorOutbox* reports = m_environment.reports;
    if (!reports) return;
    // The outbox persists, throttles and delivers; this task only hands it over.
    OwnedTask::start(qApp, QStringLiteral("clipboard error report"), [reports](CancellationToken) -> QCoro::Task<void> {
        co_await reports->report(QStringLiteral("clipboard_error"), AppLogBuild::current(),
                                 QStringLiteral("Whole-message clipboard write failed"));
    });
}

void ChatMessageActions::copySelection()
{
    // Taken before copying, so that a view claiming success is believed only if the clipboard
    // really changed: 4 before and 4 after means nothing arrived.
    const qint64 before = messageClipboardChanges();
    bool handled = false;
    if (auto* focused = qobject_cast<ReadableTextView*>(QApplication::focusWidget()); focused && focused->hasSelection()) {
        handled = focused->copySelection();
    } else if (m_content) {
        // The first view holding a selection is copied and the search stops, so selections in
        // several views are not joined.
        for (ReadableTextView* view : m_content->findChildren<ReadableTextView*>()) {
            if (view->hasSelection()) {
                handled = view->copySelection();
                break;
            }
        }
    }
    if (handled && messageClipboardChanges() != before) {
        setFeedback(QStringLiteral("Copied"));
    } else {
        Log::failure(QStringLiteral("copy selection: nothing reached the clipboard"));
        setFeedback(QStringLiteral("Nothing selected."));
    }
}

void ChatMessageActions::copyFormat(const QString& text)
{
    // Only one text is handed over, so "Copy as HTML" passes its markup as the text itself, unlike
    // copy(), which passes it as a second form.
    RichClipboard::copy(text);
    setFeedback(QStringLiteral("Copied"));
}

void ChatMessageActions::copyLink(const ChatMessageLink& link)
{
    if (ChatLinkClipboard::copy(link)) {
        setFeedback(QStringLiteral("Copied"));
    } else {
        Log::failure(QStringLiteral("link clipboard write failed"));
        setFeedback(QStringLiteral("Could not copy the link."));
    }
}

void ChatMessageActions::openLink(const ChatMessageLink& link)
{
    // A link without a URL does nothing. The router gets the first try, and the system opener is
    // called when there is no router or it declines the URL.
    if (!link.url) return;
    if (m_environment.linkRouter && m_environment.linkRouter->open(*link.url)) return;
    if (m_environment.systemOpenURL) m_environment.systemOpenURL(*link.url);
}

void ChatMessageActions::reply()
{
    if (m_inputs.reply && m_environment.replyHandler) m_environment.replyHandler(*m_inputs.reply);
}

void ChatMessageActions::selectText()
{
    // One sheet per message: a repeated request brings the open window forward instead of making
    // another.
    if (m_sheet) {
        m_sheet->window()->raise();
        return;
    }
    // False only for a message whose reply target has the role "user"; a message without a reply
    // target counts as true.
    const bool html = !(m_inputs.reply && m_inputs.reply->role == QStringLiteral("user"));
    m_sheet = new MessageTextSelectionSheet(m_inputs.text, html, m_environment.linkRouter);
    auto* sheetWindow = new SheetWindow(m_sheet, window());
    sheetWindow->setAttribute(Qt::WA_DeleteOnClose);
    sheetWindow->setWindowTitle(QStringLiteral("Select text"));
    sheetWindow->resize(620, 520);
    QPointer<ChatMessageActions> self(this);
    connect(m_sheet, &MessageTextSelectionSheet::doneRequested, sheetWindow, &QDialog::accept);
    // Finishing the dialog leads to close(), and WA_DeleteOnClose then destroys the window. The
    // destroyed handler below clears m_sheet, which lets the sheet be opened again, and reports it
    // as gone.
    connect(sheetWindow, &QDialog::finished, sheetWindow, &QWidget::close);
    connect(sheetWindow, &QObject::destroyed, this, [self] {
        if (!self) return;
        self->m_sheet = nullptr;
        if (self->m_environment.selectionSheetChanged) self->m_environment.selectionSheetChanged(false);
    });
    sheetWindow->present();
    if (m_environment.selectionSheetChanged) m_environment.selectionSheetChanged(true);
}

std::optional<QImage> ChatMessageActions::renderBubble()
{
    // renderContent hands over a fresh widget owned by this method, which deletes it after
    // drawing. With no factory, or a null widget, the method takes the failure path.
    QWidget* bubble = m_environment.renderContent ? m_environment.renderContent() : nullptr;
    std::optional<QImage> image;
    if (bubble) {
        // Uses the screen's pixel ratio so the picture is as sharp as the message on display: at
        // ratio 2 a bubble 300 wide becomes 600 pixels.
        const double scale = screen() ? screen()->devicePixelRatio() : 1.0;
        image = ChatBubbleImageRenderer::render(bubble, Appearance::of(this), scale);
        delete bubble;
    }
    // Logging and feedback for a failed render happen here, so the callers simply return.
    if (!image) {
        Log::failure(QStringLiteral("bubble image render failed"));
        setFeedback(QString::fromUtf8(ChatBubbleImageRenderer::failureText));
    }
    return image;
}

void ChatMessageActions::copyAsImage()
{
    const std::optional<QImage> image = renderBubble();
    if (!image) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(*image);
    // Reading the clipboard back is the only sign of success, since setImage() returns nothing.
    const QMimeData* data = clipboard->mimeData();
    if (data && data->hasImage()) {
        setFeedback(QStringLiteral("Image copied."));
    } else {
        Log::failure(QStringLiteral("bubble image clipboard write failed"));
        setFeedback(QStringLiteral("Could not copy the image."));
    }
}

void ChatMessageActions::saveAsImage()
{
    // Rendering and encoding come before the question for a path, so the owner is not asked to
    // place a file that cannot be made.
    const std::optional<QImage> image = renderBubble();
    if (!image) return;
    const std::optional<QByteArray> png = ChatBubbleImageRenderer::pngData(*image);
    if (!png) {
        Log::failure(QStringLiteral("bubble image PNG encode failed"));
        setFeedback(QString::fromUtf8(ChatBubbleImageRenderer::failureText));
        return;
    }
    // The name is built from the same clock that times the feedback, so an injected clock makes it
    // repeatable.
    const QString suggested = ChatBubbleImageRenderer::suggestedFileName(
        (m_environment.clock ? m_environment.clock : Clock::system())->now());
    std::optional<QString> path;
    if (m_environment.savePath) {
        path = m_environment.savePath(suggested);
    } else {
        const QString chosen = QFileDialog::getSaveFileName(window(), QStringLiteral("Save image"), suggested,
                                                            QStringLiteral("PNG image (*.png)"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path || path->isEmpty()) return; // cancelled: nothing changes
    QSaveFile file(*path);
    // The order matters: commit() runs only after the whole PNG was accepted, so a short write
    // leaves an existing file at that path as it was.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(*png) == png->size() && file.commit();
    if (written) {
        setFeedback(QStringLiteral("Image saved."));
    } else {
        Log::failure(QStringLiteral("bubble image save failed: ") + file.errorString());
        setFeedback(QStringLiteral("Could not save the image."));
    }
}

} // namespace tolvane
