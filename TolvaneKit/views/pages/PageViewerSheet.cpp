/*
 * Builds the sheet for one page and fills it in stages. The constructor lays out all the widgets
 * at once, with the item's title showing and the three record lines and the error label hidden.
 * Later calls only change texts and visibility: setPage fills the lines, and setError shows a
 * message beside whatever is already there. The address is fixed at construction, and its validity
 * decides for good whether the browser button works and whether the address error stays. Closing
 * is left to the listener of closeRequested.
 */
#include "TolvaneKit/views/pages/PageViewerSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/platform/URLOpener.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The id doubles as object name and accessible name. Plain text is forced because a QLabel left to
// itself would read markup in a record's text as rich text.
QLabel* pageViewerLine(QWidget* parent, const QString& id)
{
    auto* label = new QLabel(parent);
    label->setObjectName(id);
    label->setAccessibleName(id);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(parent));
    label->setPalette(palette);
    return label;
}

} // namespace

PageViewerSheet::PageViewerSheet(PageViewerItem item, QUrl address, URLOpener* opener, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_address(std::move(address))
    , m_opener(opener)
{
    setObjectName(QStringLiteral("page-viewer"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);

    m_title = new QLabel(m_item.title, this);
    m_title->setObjectName(QStringLiteral("page-viewer-title"));
    m_title->setAccessibleName(QStringLiteral("Page title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    column->addWidget(m_title);

    // The order here is the order of the texts in setPage: 0 updated, 1 made by, 2 sends. An id
    // added here needs a text there, because setPage indexes its texts by the size of m_lines.
    for (const char* id : {"page-viewer-updated", "page-viewer-made-by", "page-viewer-sends"}) {
        QLabel* line = pageViewerLine(this, QString::fromLatin1(id));
        line->hide();
        m_lines.append(line);
        column->addWidget(line);
    }
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("page-viewer-error"));
    m_error->setAccessibleName(QStringLiteral("Page error"));
    m_error->setWordWrap(true);
    QPalette danger = m_error->palette();
    danger.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
    m_error->setPalette(danger);
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_open = new QPushButton(QStringLiteral("Open in browser"), this);
    m_open->setObjectName(QStringLiteral("page-viewer-open-in-browser"));
    m_open->setAccessibleName(QStringLiteral("Open in browser"));
    buttons->addWidget(m_open);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("page-viewer-close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setDefault(true);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &PageViewerSheet::closeRequested);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_address.isValid() && m_opener) m_opener->open(m_address);
    });
    // Comes last because setError and the disabling need m_error and m_open to exist already.
    if (!m_address.isValid()) {
        setError(QStringLiteral("The page link was not valid."));
        m_open->setEnabled(false);
    }
}

void PageViewerSheet::setPage(const TolvanePage& page, const QDateTime& now)
{
    // A record without a title keeps the one the sheet was opened with, so the header does not go
    // blank.
    m_title->setText(page.title.isEmpty() ? m_item.title : page.title);
    const QStringList texts{page.updatedLine(now), page.madeByLine(), page.sendsLine()};
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        m_lines.at(i)->setText(texts.at(i));
        m_lines.at(i)->show();
    }
    // A loaded record clears the message of an earlier failed read, but not the one about an
    // invalid address, which no later read can cure.
    if (m_address.isValid()) m_error->hide();
}

void PageViewerSheet::setError(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

QString PageViewerSheet::titleText() const
{
    return m_title->text();
}

QStringList PageViewerSheet::lineTexts() const
{
    // isHidden looks at the label's own hide state, while isVisible would also be false when the
    // sheet itself is not on screen. So the list is empty before setPage and has three entries
    // after it, shown or not.
    QStringList out;
    for (const QLabel* line : m_lines)
        if (!line->isHidden()) out.append(line->text());
    return out;
}

} // namespace tolvane
