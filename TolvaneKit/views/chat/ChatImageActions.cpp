/*
 * Offers copy, reply and save for one image, as a button row and as a menu. The row's copy() and
 * save() are coroutines: they raise m_busy, fetch the original bytes, pass them to writeImage() or
 * saveBytes(), and end in setFeedback() or in the onError callback. The menu entries fetch the
 * bytes themselves and share only those two helpers, so they neither look at m_busy nor show
 * feedback. Since the widget can be deleted during a fetch, the coroutines hold a QPointer to it
 * and test it before touching members again.
 */
#include "TolvaneKit/views/chat/ChatImageActions.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/ChatImageFitSize.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QSaveFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <stdexcept>

namespace tolvane {

namespace {

QPushButton* imageRowButton(const QString& symbol, int size, int frame, const QString& label, const QString& id,
                            QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(id);
    button->setFlat(true);
    button->setFixedSize(frame, frame);
    button->setIconSize(QSize(size, size));
    // Drawn at twice the icon size so it stays sharp on dense screens: a 16 point icon comes from
    // a 32 pixel image.
    button->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, size * 2, RedesignPalette::dim.resolve(parent)))));
    button->setAccessibleName(label);
    button->setToolTip(label);
    return button;
}

// Empty or undecodable bytes give a null image from the reader, which becomes nullopt so callers
// can tell it from a picture.
std::optional<QImage> imageDecode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

ChatImageActions::ChatImageActions(Inputs inputs, Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("image-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_copy = imageRowButton(QStringLiteral("doc.on.doc"), 16, 40, QStringLiteral("Copy"), QStringLiteral("image-copy"), this);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        OwnedTask::start(this, QStringLiteral("image copy"), [this](CancellationToken) -> QCoro::Task<void> { co_await copy(); });
    });
    row->addWidget(m_copy);
    // A reply button needs both a target and someone to receive it; with either absent the row
    // holds just copy and save.
    if (m_inputs.reply && m_environment.replyHandler) {
        QPushButton* reply = imageRowButton(QStringLiteral("arrowshape.turn.up.left"), 16, 40, QStringLiteral("Reply"),
                                            QStringLiteral("image-reply"), this);
        connect(reply, &QPushButton::clicked, this, [this] { this->reply(); });
        row->addWidget(reply);
    }
    m_save = imageRowButton(QStringLiteral("square.and.arrow.down"), 15, 36, QStringLiteral("Save image"),
                            QStringLiteral("image-save"), this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        OwnedTask::start(this, QStringLiteral("image save"), [this](CancellationToken) -> QCoro::Task<void> { co_await save(); });
    });
    row->addWidget(m_save);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("image-feedback"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->hide();
    row->addWidget(m_label);
    row->addStretch(1);
}

ChatImageActions::~ChatImageActions()
{
    // Ends a pending countdown, whose coroutine uses this widget's members.
    m_timer.cancel();
}

void ChatImageActions::setFeedback(std::optional<QString> text)
{
    m_feedback = std::move(text);
    refresh();
    Q_EMIT feedbackChanged();
    // Drops the countdown of the previous text. Otherwise a second "Copied" 1.5 s after the first
    // would vanish after 0.5 s instead of staying its full 2 s.
    m_timer.cancel();
    // Only the two success texts clear themselves; an empty feedback starts no countdown.
    if (m_feedback != QStringLiteral("Copied") && m_feedback != QStringLiteral("Image saved.")) return;
    Clock* clock = m_environment.clock ? m_environment.clock : Clock::system();
    m_timer = OwnedTask::start(this, QStringLiteral("image feedback timer"), [this, clock](CancellationToken token) -> QCoro::Task<void> {
        co_await clock->sleepFor(2000, token);
        // A cancelled wait must stop here, or it would wipe the newer feedback that replaced its
        // own.
        token.throwIfCancelled();
        m_feedback.reset();
        refresh();
        Q_EMIT feedbackChanged();
    });
}

void ChatImageActions::refresh()
{
    // An empty optional compares unequal to the text, so no feedback brings back the copy symbol.
    const QString symbol = m_feedback == QStringLiteral("Copied") ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
    m_copy->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, 32, RedesignPalette::dim.resolve(this)))));
    m_copy->setProperty("symbol", symbol);
    m_copy->setEnabled(!m_busy);
    m_save->setEnabled(!m_busy);
    m_label->setText(m_feedback.value_or(QString()));
    m_label->setVisible(m_feedback.has_value());
}

bool ChatImageActions::writeImage(const QByteArray& bytes, const std::optional<QImage>& fallback)
{
    // The original bytes come first because they hold the full picture. The decoded image stands
    // in when they do not decode, which includes the empty array used when no originalData was
    // given.
    std::optional<QImage> image = imageDecode(bytes);
    if (!image) image = fallback;
    if (!image || image->isNull()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(*image);
    // setImage() returns no result, so the clipboard is read back to learn whether the image
    // arrived.
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasImage();
}

bool ChatImageActions::saveBytes(const QByteArray& bytes)
{
    // The server's name may carry folders: only its last component is proposed.
    const QString proposed = OwnerAttachmentLayout::saveName(m_inputs.name);
    std::optional<QString> path;
    // An injected savePath replaces the dialog entirely. Both ways end in the same optional, where
    // unset or empty means cancelled.
    if (m_environment.savePath) {
        path = m_environment.savePath(proposed);
    } else {
        const QString chosen = QFileDialog::getSaveFileName(window(), QStringLiteral("Save image"), proposed,
                                                            QStringLiteral("PNG image (*.png);;All files (*)"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path || path->isEmpty()) return false;
    // QSaveFile writes to a temporary file and puts it in place on commit(). A failed open, a
    // short write or a failed commit throws, and a file already at that path keeps its old
    // content.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    return true;
}

QCoro::Task<void> ChatImageActions::copy()
{
    // A second call while one is running ends at once, without feedback. The check and the raising
    // of the flag have no suspension between them, so two calls cannot both pass.
    if (m_busy) co_return;
    m_busy = true;
    refresh();
    QPointer<ChatImageActions> self(this);
    QString failure;
    try {
        QByteArray bytes;
        if (m_inputs.originalData) {
            // The task is kept in a named local and then moved into the await. A throw from the
            // fetch lands in the same catch as a failed clipboard write would report to.
            QCoro::Task<QByteArray> read = m_inputs.originalData();
            bytes = co_await std::move(read);
        }
        if (!self) co_return;
        if (!writeImage(bytes, m_inputs.image)) failure = QStringLiteral("the image could not be put on the clipboard");
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Tested again here because the catch path also arrives after a suspension.
    if (!self) co_return;
    m_busy = false;
    // setFeedback() calls refresh() itself, which enables the buttons again; the failure branch
    // has to do so on its own.
    if (failure.isEmpty()) {
        setFeedback(QStringLiteral("Copied"));
    } else {
        refresh();
        Log::failure(QStringLiteral("image copy failed: ") + failure);
        if (m_inputs.onError) m_inputs.onError(QStringLiteral("Could not copy the image."));
    }
}

QCoro::Task<void> ChatImageActions::save()
{
    if (m_busy) co_return;
    m_busy = true;
    refresh();
    QPointer<ChatImageActions> self(this);
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        QByteArray read;
        if (m_inputs.originalData) {
            QCoro::Task<QByteArray> reading = m_inputs.originalData();
            read = co_await std::move(reading);
        }
        bytes = std::move(read);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self) co_return;
    // Busy covers the fetch alone. The buttons are enabled again before the owner is asked for a
    // place, so a cancelled dialog leaves nothing to undo.
    m_busy = false;
    refresh();
    // bytes is unset only when the fetch threw; an empty array still counts as a value.
    if (!bytes) {
        Log::failure(QStringLiteral("image save failed: ") + failure);
        if (m_inputs.onError) m_inputs.onError(QStringLiteral("Could not save the image."));
        co_return;
    }
    try {
        // A false result means the owner cancelled, so neither feedback nor an error follows. A
        // failed write arrives as an exception.
        if (saveBytes(*bytes)) setFeedback(QStringLiteral("Image saved."));
    } catch (const std::exception&) {
        Log::failure(QStringLiteral("image save failed"));
        if (m_inputs.onError) m_inputs.onError(QStringLiteral("Could not save the image."));
    }
}

void ChatImageActions::reply()
{
    if (m_inputs.reply && m_environment.replyHandler) m_environment.replyHandler(*m_inputs.reply);
}

QMenu* ChatImageActions::makeMenu(QWidget* parent)
{
    // The menu belongs to the given parent or else to this widget, and the caller decides when to
    // show it.
    auto* menu = new QMenu(parent ? parent : this);
    menu->setObjectName(QStringLiteral("image-menu"));
    QAction* copyAction = menu->addAction(QStringLiteral("Copy"));
    copyAction->setObjectName(QStringLiteral("image-menu-copy"));
    connect(copyAction, &QAction::triggered, this, [this] {
        OwnedTask::start(this, QStringLiteral("image menu copy"), [this](CancellationToken) -> QCoro::Task<void> {
            QPointer<ChatImageActions> self(this);
            bool written = false;
            try {
                QByteArray bytes;
                if (m_inputs.originalData) {
                    QCoro::Task<QByteArray> read = m_inputs.originalData();
                    bytes = co_await std::move(read);
                }
                // self is tested first so that a deleted widget skips the clipboard write and the
                // read of its inputs.
                written = self && writeImage(bytes, m_inputs.image);
            } catch (const std::exception&) {
            }
            // Covers both a refused write and a fetch that threw, as written stays false in either
            // case. Success is silent here.
            if (self && !written && m_inputs.onError) m_inputs.onError(QStringLiteral("Could not copy the image."));
        });
    });
    if (m_inputs.reply && m_environment.replyHandler) {
        QAction* replyAction = menu->addAction(QStringLiteral("Reply"));
        replyAction->setObjectName(QStringLiteral("image-menu-reply"));
        connect(replyAction, &QAction::triggered, this, [this] { reply(); });
    }
    QAction* saveAction = menu->addAction(QStringLiteral("Save image"));
    saveAction->setObjectName(QStringLiteral("image-menu-save"));
    connect(saveAction, &QAction::triggered, this, [this] {
        OwnedTask::start(this, QStringLiteral("image menu save"), [this](CancellationToken) -> QCoro::Task<void> {
            QPointer<ChatImageActions> self(this);
            bool failed = false;
            try {
                QByteArray bytes;
                if (m_inputs.originalData) {
                    QCoro::Task<QByteArray> read = m_inputs.originalData();
                    bytes = co_await std::move(read);
                }
                // Must come before m_inputs is read again after the suspension.
                if (!self) co_return;
                // Bytes that are no picture (and no decoded image to stand for them) are not saved.
                if (!imageDecode(bytes) && !m_inputs.image) failed = true;
                else saveBytes(bytes);
            } catch (const std::exception&) {
                failed = true;
            }
            if (self && failed && m_inputs.onError) m_inputs.onError(QStringLiteral("Could not save the image."));
        });
    });
    return menu;
}

} // namespace tolvane
