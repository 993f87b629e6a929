/*
 * Builds a message body as a column of block views once, in the constructor, and decides what
 * happens when a link in one is clicked. Each view's link signal leads to a single handler, which
 * first tries the link as a file path to preview and otherwise hands it to the link router. Only a
 * link the router declines changes the widget afterwards, by adding a notice below the blocks.
 */
#include "TolvaneMac/transcript/MacSessionReadableContent.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/views/chat/RoutedLinkTextDelegate.h"
#include "TolvaneMac/transcript/ChatContext.h"
#include "TolvaneMac/transcript/MacMarkdownBlockView.h"
#include "TolvaneMac/transcript/SessionFileQuickPreview.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacSessionReadableContent::MacSessionReadableContent(const QString& content,
                                                     const std::optional<SessionConversationTarget>& target,
                                                     bool allowFilePaths, bool html,
                                                     std::shared_ptr<const ChatContext> context, bool userOutline,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_target(target)
    , m_allowFilePaths(allowFilePaths)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("readable-content"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Stays empty without a target, so the block views are then built with no machine.
    const std::optional<QString> machine = target ? std::optional<QString>(target->machine) : std::nullopt;
    for (const SessionMarkdownBlock& block : SessionConversationDisplay::markdownBlocks(content, html)) {
        auto* view = new MacMarkdownBlockView(block, allowFilePaths, machine, false, userOutline, this);
        connect(view, &MacMarkdownBlockView::linkActivated, this, &MacSessionReadableContent::activate);
        auto* indent = new QHBoxLayout;
        // Depth 2 gives a left margin of 36 points; a negative depth counts as 0.
        indent->setContentsMargins(indentPerDepth * std::max(0, block.depth), 0, 0, 0);
        indent->addWidget(view);
        column->addLayout(indent);
    }
}

// Full decoding turns `path=%2Ftmp%2Fa%20b.txt` into `/tmp/a b.txt`. A missing or empty path gives
// no value, so the caller treats the link as an ordinary one.
std::optional<QString> MacSessionReadableContent::filePath(const QUrl& url)
{
    if (url.scheme() != QLatin1String("tolvane-file") || !url.isValid()) return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("path"))) return std::nullopt;
    const QString path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void MacSessionReadableContent::activate(const QUrl& url)
{
    // The preview needs all four: permission, a target, a context and its client. If one is
    // missing, even a file link goes on to the router.
    if (m_allowFilePaths && m_target && m_context && m_context->client) {
        if (const std::optional<QString> path = filePath(url)) {
            auto* sheet = new SessionFileQuickPreview(*path, *m_target, *m_context->client, window(), m_context->urlOpener);
            // No pointer to the sheet is kept here, so closing it has to delete it.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->show();
            Q_EMIT filePreviewOpened(*path);
            return;
        }
    }
    const bool opened = RoutedLinkTextDelegate(m_context ? m_context->linkRouter : nullptr).activate(url);
    if (!opened) {
        // Made on the first refusal: a message's content is built often and
        // refuses a link rarely.
        if (!m_notice) {
            m_notice = new QLabel(this);
            m_notice->setObjectName(QStringLiteral("readable-link-refused"));
            m_notice->setText(QStringLiteral("This link was not opened: only web and mail links open outside the app."));
            m_notice->setWordWrap(true);
            QPalette palette = m_notice->palette();
            palette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
            palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
            m_notice->setPalette(palette);
            // The constructor's column is this widget's layout, so the notice lands under the last
            // block.
            layout()->addWidget(m_notice);
        }
        m_notice->show();
        // The notice changes the size hint, and the enclosing layout must be told to make room.
        updateGeometry();
    }
}

} // namespace tolvane
