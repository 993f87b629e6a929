/*
 * Shows one message as selectable text, with buttons for copying and leaving. The constructor lays
 * out the widgets and fills the browser once; the text is not rebuilt afterwards. Selecting
 * updates m_selected and copying sets m_feedback, and refreshCopyButton derives the copy button
 * from those two, so it has to run after either changes. The sheet does not close itself: it emits
 * doneRequested and leaves closing to its host, as present does.
 */
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/chat/MessageSelectionDocument.h"
#include "TolvaneKit/views/chat/RoutedLinkTextDelegate.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
// The colour is painted into the pixmap, so another ink needs a new icon.
QIcon selectionSheetIcon(const QString& name, const QColor& colour)
{
    return QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(name, 32, colour)));
}
} // namespace

// A null router is allowed: clicks on links then do nothing. Otherwise the router is also the
// connection's context object, so Qt drops the connection when the router is destroyed and the
// captured pointer is not used after that.
MessageTextSelectionSheet::MessageTextSelectionSheet(QString text, bool html, TolvaneLinkRouter* router,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_html(html)
{
    setObjectName(QStringLiteral("message-selection-sheet"));
    setMinimumSize(420, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Select text"), this);
    title->setObjectName(QStringLiteral("message-selection-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bar->addWidget(title, 1);
    m_copy = new QPushButton(this);
    m_copy->setObjectName(QStringLiteral("message-selection-copy"));
    bar->addWidget(m_copy);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("message-selection-done"));
    m_done->setDefault(true);
    bar->addWidget(m_done);
    column->addLayout(bar);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("message-selection-text"));
    m_browser->setReadOnly(true);
    // With link opening off, QTextBrowser still emits anchorClicked but does not navigate, so a
    // clicked address cannot replace the message.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                       Qt::LinksAccessibleByMouse);
    m_browser->document()->setDocumentMargin(14);
    MessageSelectionDocument::Inks inks;
    inks.primary = RedesignPalette::text.resolve(this);
    inks.secondary = RedesignPalette::muted.resolve(this);
    inks.tertiary = RedesignPalette::dim.resolve(this);
    inks.link = RedesignPalette::statusWorking.resolve(this);
    QColor codeBackground = inks.primary;
    codeBackground.setAlphaF(0.08f);
    inks.codeBackground = codeBackground;
    // pointSizeF is -1 for a font sized in pixels, while build needs points, so 13 is used then.
    const qreal bodySize = font().pointSizeF() > 0 ? font().pointSizeF() : 13;
    MessageSelectionDocument::build(*m_browser->document(), m_text, bodySize, m_html, inks);
    column->addWidget(m_browser, 1);

    connect(m_browser, &QTextBrowser::selectionChanged, this, [this] {
        // Qt separates blocks in selectedText with U+2029 and lines with U+2028. Both become line
        // feeds, so selecting the paragraphs "a" and "b" gives "a\nb".
        QString selected = m_browser->textCursor().selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
        m_selected = selected;
        refreshCopyButton();
    });
    // A link in the text goes where a link clicked anywhere else goes.
    if (router)
        connect(m_browser, &QTextBrowser::anchorClicked, router,
                [router](const QUrl& url) { RoutedLinkTextDelegate(router).activate(url); });
    connect(m_copy, &QPushButton::clicked, this, &MessageTextSelectionSheet::copy);
    connect(m_done, &QPushButton::clicked, this, &MessageTextSelectionSheet::doneRequested);
    // The copy button was created without a title or icon; this gives it its first ones.
    refreshCopyButton();
}

void MessageTextSelectionSheet::copy()
{
    // The fallback is the message as passed in, markup included, whereas a selection is the
    // rendered text.
    RichClipboard::copy(m_selected.isEmpty() ? m_text : m_selected);
    m_feedback = QStringLiteral("Copied");
    refreshCopyButton();
}

void MessageTextSelectionSheet::refreshCopyButton()
{
    const QColor ink = RedesignPalette::text2.resolve(this);
    if (m_feedback == QStringLiteral("Copied")) {
        m_copy->setText(QStringLiteral("Copied"));
        m_copy->setIcon(selectionSheetIcon(QStringLiteral("checkmark"), ink));
    } else {
        m_copy->setText(m_selected.isEmpty() ? QStringLiteral("Copy") : QStringLiteral("Copy selection"));
        m_copy->setIcon(selectionSheetIcon(QStringLiteral("doc.on.doc"), ink));
    }
    // The accessible name ignores m_feedback, so it still tells what the next press copies while
    // the title reads "Copied".
    m_copy->setAccessibleName(m_selected.isEmpty() ? QStringLiteral("Copy full text") : QStringLiteral("Copy selection"));
}

MessageTextSelectionSheet* MessageTextSelectionSheet::present(const QString& text, QWidget* parent)
{
    auto* sheet = new MessageTextSelectionSheet(text, false);
    auto* window = new SheetWindow(sheet, parent ? parent->window() : nullptr);
    // Frees the window once it closes, even while its parent lives on.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Select text"));
    window->resize(620, 520);
    connect(sheet, &MessageTextSelectionSheet::doneRequested, window, &QDialog::accept);
    connect(window, &QDialog::finished, window, &QWidget::close);
    window->present();
    return sheet;
}

} // namespace tolvane
