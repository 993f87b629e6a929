/*
 * Shows a session's produced files, its session files and its links as three captioned lists. Each
 * store signal leads to refresh(), which rebuilds all rows from the current snapshot. A row's key
 * holds the address or path that a click needs, so the click handlers read it back from the model
 * and never go to the snapshot. The view opens nothing itself: it emits a signal with the resolved
 * address or the path. The store is not owned and must outlive the view.
 */
#include "TolvaneKit/views/sidepanel/RailFilesView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sidepanel/RailLinks.h"
#include "TolvaneKit/models/sidepanel/RailTime.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailCaption.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"

#include <QtCore/QLocale>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

RailFilesView::RailFilesView(RailStore* store, std::optional<QUrl> base, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_base(std::move(base))
    , m_filesModel(new RailRowModel(this))
    , m_sessionModel(new RailRowModel(this))
    , m_linksModel(new RailRowModel(this))
{
    setObjectName(QStringLiteral("rail-files"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_empty = new RailEmpty(QStringLiteral("No files or links from this session yet."), this);
    m_filesCaption = new RailCaption(QStringLiteral("Files"), this);
    m_files = new RailRowList(m_filesModel, QStringLiteral("rail-files-list"), this);
    m_sessionCaption = new RailCaption(QStringLiteral("Session files"), this);
    m_sessionFiles = new RailRowList(m_sessionModel, QStringLiteral("rail-session-files-list"), this);
    m_linksCaption = new RailCaption(QStringLiteral("Links"), this);
    m_links = new RailRowList(m_linksModel, QStringLiteral("rail-links-list"), this);
    for (QWidget* w : QList<QWidget*>{m_empty, m_filesCaption, m_files, m_sessionCaption, m_sessionFiles, m_linksCaption, m_links})
        layout->addWidget(w);
    // The row is looked up at the time of the click, and a number the model does not know is
    // ignored.
    connect(m_files, &RailRowList::rowActivated, this, [this](int row) {
        if (const RailRow* r = m_filesModel->row(row)) openAddress(r->key);
    });
    connect(m_links, &RailRowList::rowActivated, this, [this](int row) {
        if (const RailRow* r = m_linksModel->row(row)) openAddress(r->key);
    });
    // Session files are requested by path, so the key is passed on as it is, without being
    // resolved against the base.
    connect(m_sessionFiles, &RailRowList::rowActivated, this, [this](int row) {
        if (const RailRow* r = m_sessionModel->row(row)) Q_EMIT pathRequested(r->key);
    });
    connect(store, &RailStore::snapshotChanged, this, &RailFilesView::refresh);
    connect(store, &RailStore::statusChanged, this, &RailFilesView::refresh);
    refresh();
}

// The locale is fixed, so the decimal point and unit do not follow the system language. Units are
// multiples of 1000: 18432 bytes are 18.432 kB, shown as "18.4 kB".
QString RailFilesView::sizeText(qint64 bytes)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Text that does not resolve to an address emits nothing, so such a click has no effect.
void RailFilesView::openAddress(const QString& text)
{
    if (const std::optional<QUrl> url = RailLinks::resolve(text, m_base)) Q_EMIT linkRequested(*url);
}

void RailFilesView::refresh()
{
    const RailFiles& files = m_store->snapshot().files;
    // The session file list is optional in the snapshot; a missing one is treated like an empty
    // one.
    const QList<RailSessionFile> sessionFiles = files.sessionFiles.value_or(QList<RailSessionFile>());
    // Read once, so that all rows of one pass measure their times against the same moment.
    const QDateTime now = m_store->clock().now();
    // All three lists must be empty, and the store must also agree that the session tab may show
    // its empty text.
    m_empty->setVisible(files.files.isEmpty() && sessionFiles.isEmpty() && files.links.isEmpty()
                        && m_store->showsEmpty(RailTab::session));
    QList<RailRow> rows;
    for (const RailFile& f : files.files) {
        RailRow row;
        row.key = f.url;
        row.accessibleId = QStringLiteral("rail-file-row");
        row.symbol = QStringLiteral("paperclip");
        row.title = f.name;
        row.footLeft = f.size ? sizeText(*f.size) : QString();
        row.footRight = RailTime::shortText(f.at, now);
        // Size and time can both be missing; the foot line is then dropped so that it leaves no
        // blank line.
        row.showFoot = !row.footLeft.isEmpty() || !row.footRight.isEmpty();
        rows.append(row);
    }
    m_filesModel->setRows(rows);
    // The list is reused for the next section; without clearing it, the rows above would be
    // repeated there.
    rows.clear();
    for (const RailSessionFile& f : sessionFiles) {
        RailRow row;
        row.key = f.path;
        row.accessibleId = QStringLiteral("rail-session-file-row");
        row.symbol = QStringLiteral("doc.text.magnifyingglass");
        row.title = f.name;
        row.footLeft = f.folder.value_or(QString());
        row.footRight = RailTime::shortText(f.at, now);
        rows.append(row);
    }
    m_sessionModel->setRows(rows);
    rows.clear();
    for (const RailLink& l : files.links) {
        RailRow row;
        row.key = l.url;
        row.accessibleId = QStringLiteral("rail-file-row");
        row.symbol = QStringLiteral("link");
        // A link without a label shows its address as the title.
        row.title = l.label ? *l.label : l.url;
        row.footRight = RailTime::shortText(l.at, now);
        row.showFoot = !row.footRight.isEmpty();
        rows.append(row);
    }
    m_linksModel->setRows(rows);
    // Each caption is shown and hidden together with its list, so no section appears as a heading
    // with nothing below.
    m_filesCaption->setVisible(!files.files.isEmpty());
    m_files->setVisible(!files.files.isEmpty());
    m_sessionCaption->setVisible(!sessionFiles.isEmpty());
    m_sessionFiles->setVisible(!sessionFiles.isEmpty());
    m_linksCaption->setVisible(!files.links.isEmpty());
    m_links->setVisible(!files.links.isEmpty());
}

} // namespace tolvane
