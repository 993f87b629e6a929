/*
 * Builds the widgets for a message's attachments once, in the constructor, from the rows, tile
 * size and file list that the layout plan gives. Each image tile then works alone: it asks the
 * loader for its bytes in a task it owns, decodes them, and on success gains both its picture and
 * its context menu. A failed download and undecodable bytes end the same way, with the retry
 * button, which runs the same load again. File cards fetch nothing and only pass clicks on. Tiles
 * hold their own copy of the services, so whatever the callbacks refer to must live as long as the
 * tiles.
 */
#include "TolvaneMac/transcript/OwnerAttachmentGrid.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/views/chat/ChatImageActions.h"

#include <QtCore/QBuffer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The limit counts the ellipsis too: a name of 18 characters passes unchanged, while one of 20
// keeps its first 17 and gets the ellipsis, 18 in all.
QString gridShortName(const QString& name, int limit = 18)
{
    return name.size() <= limit ? name : name.left(limit - 1) + QStringLiteral("\u2026");
}

/// One image tile: a placeholder until the picture arrives.
class OwnerAttachmentTile final : public QWidget {
public:
    OwnerAttachmentTile(SessionMessageAttachment card, int size, OwnerAttachmentGrid::Services services, QWidget* parent)
        : QWidget(parent)
        , m_card(std::move(card))
        , m_size(size)
        , m_services(std::move(services))
    {
        setObjectName(QStringLiteral("attachment-tile-") + m_card.attachmentId);
        // The hand cursor appears only when a click would open something.
        if (m_services.openPreview) setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Preview ") + m_card.name);
        setFixedWidth(size);
        auto* column = new QVBoxLayout(this);
        // The top margin keeps the square free for paintEvent, which draws it by hand rather than
        // as a child widget. With a size of 140 the name starts at 144.
        column->setContentsMargins(0, size + 4, 0, 0);
        column->setSpacing(4);
        m_name = new QLabel(gridShortName(m_card.name), this);
        m_name->setObjectName(QStringLiteral("attachment-tile-name"));
        // Plain text keeps a file name that contains markup from being rendered as rich text.
        m_name->setTextFormat(Qt::PlainText);
        column->addWidget(m_name);
        m_retry = new QPushButton(QStringLiteral("Retry preview"), this);
        m_retry->setObjectName(QStringLiteral("attachment-retry-preview"));
        m_retry->hide();
        connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(m_retry);
        // Comes last because load() hides m_retry, which must exist by then.
        load();
    }

    const std::optional<QImage>& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, m_size, m_size);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface2.resolve(this));
        p.drawRoundedRect(square, 8, 8);
        if (m_picture) {
            // The picture is scaled to touch the square on its longer side and then centred. A
            // picture of 280 by 140 in a tile of 140 becomes 140 by 70 and is drawn from y 35 to
            // 105; one smaller than the tile is enlarged.
            const QSizeF fitted = m_picture->size().scaled(square.size().toSize(), Qt::KeepAspectRatio);
            const QRectF target(square.center().x() - fitted.width() / 2, square.center().y() - fitted.height() / 2,
                                fitted.width(), fitted.height());
            p.drawImage(target, *m_picture);
        } else {
            // An inset of 35 percent on each side leaves the symbol 30 percent of the tile, so 42
            // of 140.
            SymbolIcon::paint(p, square.adjusted(m_size * 0.35, m_size * 0.35, -m_size * 0.35, -m_size * 0.35),
                              QStringLiteral("photo"), RedesignPalette::dim.resolve(this));
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QWidget::mouseReleaseEvent(event);
        // Only a release inside the square counts, so letting go over the name below it, or after
        // dragging off the tile, opens nothing.
        if (event->button() == Qt::LeftButton && QRect(0, 0, m_size, m_size).contains(event->position().toPoint()) &&
            m_services.openPreview)
            m_services.openPreview(m_card);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // m_actions exists only after a successful load; until then the event takes the default
        // path and can reach the parent.
        if (!m_actions) return QWidget::contextMenuEvent(event);
        QMenu* menu = m_actions->makeMenu(this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        event->accept();
    }

private:
    void load()
    {
        // A missing mayLoad counts as permission. A refused call leaves the tile as it is.
        if (!m_services.load || (m_services.mayLoad && !m_services.mayLoad())) return;
        m_retry->hide();
        OwnedTask::start(this, QStringLiteral("attachment preview"), [this](CancellationToken token) -> QCoro::Task<void> {
            std::optional<QImage> image;
            try {
                QCoro::Task<QByteArray> reading = m_services.load(m_card.attachmentId);
                const QByteArray bytes = co_await std::move(reading);
                // The wait may have outlasted the tile's interest in the result, so cancellation
                // is checked before the work goes on.
                token.throwIfCancelled();
                QBuffer buffer;
                buffer.setData(bytes);
                QImageReader reader(&buffer);
                const QImage decoded = reader.read();
                // A null image means the bytes could not be decoded; image then stays empty and
                // the retry path below handles it.
                if (!decoded.isNull()) image = decoded;
            } catch (const CancelledError&) {
                // Passed on ahead of the general handler, so a cancelled load is not mistaken for
                // a failed one and does not offer a retry.
                throw;
            } catch (const std::exception&) {
            }
            token.throwIfCancelled();
            if (!image) {
                m_retry->show();
                co_return;
            }
            m_picture = image;
            ChatImageActions::Inputs inputs;
            inputs.name = m_card.name;
            inputs.image = image;
            inputs.reply = ReplyTarget::withSnippet(QStringLiteral("image"), m_services.cliLabel, m_card.name);
            // The original bytes are not kept with the tile: this callback loads them again by id
            // when asked. It captures copies of the loader and the id, not the tile.
            inputs.originalData = [load = m_services.load, id = m_card.attachmentId]() { return load(id); };
            ChatImageActions::Environment environment;
            environment.clock = m_services.clock;
            environment.replyHandler = m_services.replyHandler;
            // Creating the actions is what enables the context menu. It happens at most once per
            // tile, because the retry button is hidden while a load runs and returns only after a
            // failure.
            m_actions = new ChatImageActions(std::move(inputs), std::move(environment), this);
            m_actions->hide(); // the menu only; the tile has no room for the row
            update();
        });
    }

    SessionMessageAttachment m_card;
    int m_size;
    OwnerAttachmentGrid::Services m_services;
    QLabel* m_name;
    QPushButton* m_retry;
    std::optional<QImage> m_picture;
    ChatImageActions* m_actions = nullptr;
};

/// A file card: a click opens the file's preview.
class OwnerAttachmentFileCard final : public QWidget {
public:
    OwnerAttachmentFileCard(SessionMessageAttachment card, std::function<void(const SessionMessageAttachment&)> open,
                            QWidget* parent)
        : QWidget(parent)
        , m_card(std::move(card))
        , m_open(std::move(open))
    {
        if (m_open) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QWidget::mouseReleaseEvent(event);
        // Here the whole card is the click area, unlike the image tile, where only the square is.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open) m_open(m_card);
    }

private:
    SessionMessageAttachment m_card;
    std::function<void(const SessionMessageAttachment&)> m_open;
};

QWidget* ownerAttachmentFileCard(const SessionMessageAttachment& card,
                                 const std::function<void(const SessionMessageAttachment&)>& open, QWidget* parent)
{
    auto* holder = new OwnerAttachmentFileCard(card, open, parent);
    holder->setObjectName(QStringLiteral("attachment-file-") + card.attachmentId);
    holder->setAccessibleName(QStringLiteral("Preview ") + card.name);
    holder->setMinimumWidth(OwnerAttachmentLayout::fileTile);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(8, 6, 8, 6);
    auto* symbol = new QLabel(holder);
    // The symbol is drawn at 32 and smoothly reduced to 16.
    symbol->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("doc.on.doc"), 32,
                                                                 RedesignPalette::muted.resolve(holder)))
                          .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    line->addWidget(symbol);
    auto* name = new QLabel(card.name, holder);
    name->setTextFormat(Qt::PlainText);
    line->addWidget(name, 1);
    return holder;
}

} // namespace

// The plan is computed from the cards before any widget exists; the cards themselves are not kept
// apart from it.
OwnerAttachmentGrid::OwnerAttachmentGrid(QList<SessionMessageAttachment> cards, bool compactWidth, Services services,
                                         QWidget* parent)
    : QWidget(parent)
    , m_layout(OwnerAttachmentLayout::layout(cards, compactWidth))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("owner-attachment-grid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(OwnerAttachmentLayout::spacing);
    for (const OwnerAttachmentLayout::ImageRow& row : m_layout.rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(OwnerAttachmentLayout::spacing);
        for (const SessionMessageAttachment& item : row.items)
            line->addWidget(new OwnerAttachmentTile(item, m_layout.tileSize, m_services, this), 0, Qt::AlignTop | Qt::AlignLeft);
        // The stretch takes up the rest of a row that is not full, so its tiles stay at the left.
        line->addStretch(1);
        column->addLayout(line);
    }
    for (const SessionMessageAttachment& file : m_layout.files) {
        column->addWidget(ownerAttachmentFileCard(file, m_services.openPreview, this));
        if (m_services.fileAction) {
            // The callback may return null for a file, in which case the card stands alone.
            if (QWidget* action = m_services.fileAction(file, this)) column->addWidget(action, 0, Qt::AlignLeft);
        }
    }
}

QWidget* OwnerAttachmentGrid::tile(const QString& attachmentID) const
{
    // The search goes by object name, so a file card's id gives null: file cards carry a different
    // prefix.
    return findChild<QWidget*>(QStringLiteral("attachment-tile-") + attachmentID);
}

} // namespace tolvane
