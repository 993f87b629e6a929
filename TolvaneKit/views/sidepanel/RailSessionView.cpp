/*
 * Builds one block per section, a header button with the section's content below it, and keeps
 * both in step with the stored open state. Preferences are the source for open or closed:
 * `setOpen` writes them, builds or deletes the content, then has the headers read them back. The
 * content widgets come from `build` and are deleted on closing, so `m_helpers`, `m_aiTasks` and
 * `m_files` can be null. Store signals either refresh the headers or, for a section request, run
 * `navigate`, which opens the section and schedules the scroll.
 */
#include "TolvaneKit/views/sidepanel/RailSessionView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailAITasksView.h"
#include "TolvaneKit/views/sidepanel/RailFilesView.h"
#include "TolvaneKit/views/sidepanel/RailHelpersView.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The enum value is the slot in `m_blocks` and `m_headers`, which have three places each, so the
// values have to stay within 0 to 2.
int railSectionIndex(RailSessionSection section)
{
    return int(section);
}

/// A section header: chevron, symbol, title, optional count; at least 44 pt tall.
class RailSectionHeader final : public QAbstractButton {
public:
    RailSectionHeader(RailSessionSection section, QWidget* parent)
        : QAbstractButton(parent)
        , m_section(section)
    {
        setObjectName(QStringLiteral("rail-session-") + RailSessionSections::toString(section) + QStringLiteral("-toggle"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(44);
    }
    // Also rebuilds the accessible name, since the painted chevron and count are not readable
    // otherwise: count 3 and open give the label followed by ", 3, expanded".
    void setState(bool open, std::optional<qint64> count)
    {
        m_open = open;
        m_count = count;
        QString label = RailSessionSections::label(m_section);
        // Tests whether a count is present, not its value: 0 is still spoken and painted.
        if (count) label += QStringLiteral(", ") + QString::number(*count);
        label += open ? QStringLiteral(", expanded") : QStringLiteral(", collapsed");
        setAccessibleName(label);
        update();
    }
    QSize sizeHint() const override { return QSize(200, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor text = RedesignPalette::text.resolve(this);
        const double midY = height() / 2.0;
        double x = 0;
        SymbolIcon::paint(painter, QRectF(x, midY - 5, 10, 10),
                          m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), text);
        // An 8 gap follows each symbol: 10 + 8 puts the section symbol at 18, and 14 + 8 then puts
        // the title at 40.
        x += 18;
        SymbolIcon::paint(painter, QRectF(x, midY - 7, 14, 14), RailSessionSections::systemImage(m_section), text);
        x += 22;
        const QFont title = DesignFont::system(13, QFont::DemiBold);
        painter.setFont(title);
        painter.setPen(text);
        const QString label = RailSessionSections::label(m_section);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        // The advance must be measured in the font the title was drawn with, or the count would
        // overlap it or drift away.
        x += QFontMetricsF(title).horizontalAdvance(label) + 8;
        if (m_count) {
            painter.setFont(DesignFont::system(11, QFont::DemiBold));
            painter.setPen(RedesignPalette::muted.resolve(this));
            painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(*m_count));
        }
    }

private:
    RailSessionSection m_section;
    bool m_open = false;
    std::optional<qint64> m_count;
};

} // namespace

RailSessionView::RailSessionView(RailStore* store, std::optional<QUrl> base, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_base(std::move(base))
{
    setObjectName(QStringLiteral("rail-session"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (RailSessionSection section : RailSessionSections::allCases()) {
        auto* block = new QWidget(this);
        block->setObjectName(RailSessionSections::toString(section));
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(8);
        auto* header = new RailSectionHeader(section, block);
        blockLayout->addWidget(header);
        layout->addWidget(block);
        m_blocks[railSectionIndex(section)] = block;
        m_headers[railSectionIndex(section)] = header;
        // The state is read at the click rather than captured, so the toggle starts from the
        // stored value of that moment.
        connect(header, &QAbstractButton::clicked, this, [this, section] { setOpen(section, !isOpen(section)); });
        // `build` looks the block up in `m_blocks`, so the slot has to be filled before this call.
        if (isOpen(section)) build(section);
    }
    // Takes up the spare height, so closed sections stay together at the top.
    layout->addStretch(1);
    connect(store, &RailStore::snapshotChanged, this, &RailSessionView::refreshHeaders);
    connect(store, &RailStore::sessionSectionRequested, this,
            [this](const RailSessionSectionRequest& request) { navigate(request); });
    refreshHeaders();
}

// These are the names the states are stored under; with a changed key, a saved open state is no
// longer found and the section starts closed.
QString RailSessionView::openKey(RailSessionSection section)
{
    switch (section) {
    case RailSessionSection::helpers: return QStringLiteral("rail.session.helpers.open.v2");
    case RailSessionSection::aiTasks: return QStringLiteral("rail.session.aiTasks.open.v2");
    case RailSessionSection::files: return QStringLiteral("rail.session.files.open.v2");
    }
    return {};
}

bool RailSessionView::isOpen(RailSessionSection section) const
{
    return Preferences().boolean(openKey(section), false);
}

QAbstractButton* RailSessionView::header(RailSessionSection section) const
{
    return m_headers[railSectionIndex(section)];
}

QWidget* RailSessionView::sectionWidget(RailSessionSection section) const
{
    return m_blocks[railSectionIndex(section)];
}

// Appends the section's content under its header. An existing content widget makes it return
// early, so `navigate` can open a section that is already open without doubling its content.
void RailSessionView::build(RailSessionSection section)
{
    QWidget* block = m_blocks[railSectionIndex(section)];
    // The constructor gives each block a QVBoxLayout, which is what makes this cast valid.
    auto* layout = static_cast<QVBoxLayout*>(block->layout());
    switch (section) {
    case RailSessionSection::helpers:
        if (m_helpers) return;
        m_helpers = new RailHelpersView(m_store, block);
        connect(m_helpers, &RailHelpersView::helperRequested, this, &RailSessionView::helperRequested);
        layout->addWidget(m_helpers);
        break;
    case RailSessionSection::aiTasks:
        if (m_aiTasks) return;
        m_aiTasks = new RailAITasksView(m_store, block);
        layout->addWidget(m_aiTasks);
        break;
    case RailSessionSection::files:
        if (m_files) return;
        m_files = new RailFilesView(m_store, m_base, block);
        connect(m_files, &RailFilesView::linkRequested, this, &RailSessionView::linkRequested);
        connect(m_files, &RailFilesView::pathRequested, this, &RailSessionView::pathRequested);
        layout->addWidget(m_files);
        break;
    }
}

void RailSessionView::setOpen(RailSessionSection section, bool open)
{
    // Stored first, because `refreshHeaders` below reads the state back through `isOpen`.
    Preferences().setValue(openKey(section), open);
    if (open) {
        build(section);
    } else {
        // Closing removes the content; it starts afresh when opened again.
        switch (section) {
        // Deleting the widget also takes it out of the block's layout; the null pointer is what
        // lets `build` create it again.
        case RailSessionSection::helpers: delete m_helpers; m_helpers = nullptr; break;
        case RailSessionSection::aiTasks: delete m_aiTasks; m_aiTasks = nullptr; break;
        case RailSessionSection::files: delete m_files; m_files = nullptr; break;
        }
    }
    refreshHeaders();
}

// Counts just the two groups tested here: with one helper in "needs_you", two in "working" and one
// in another group, the result is 3.
qint64 RailSessionView::helperCount() const
{
    qint64 n = 0;
    for (const RailHelper& h : m_store->snapshot().helpers)
        if (h.group == QLatin1String("needs_you") || h.group == QLatin1String("working")) ++n;
    return n;
}

qint64 RailSessionView::fileCount() const
{
    const RailFiles& f = m_store->snapshot().files;
    // Absent `sessionFiles` add nothing: 2 files and 1 link give 3.
    return f.files.size() + f.links.size() + (f.sessionFiles ? f.sessionFiles->size() : 0);
}

void RailSessionView::refreshHeaders()
{
    // The headers were created as `RailSectionHeader` in the constructor. That class has no
    // Q_OBJECT, so a `qobject_cast` to it is not available.
    static_cast<RailSectionHeader*>(header(RailSessionSection::helpers))->setState(isOpen(RailSessionSection::helpers), helperCount());
    static_cast<RailSectionHeader*>(header(RailSessionSection::aiTasks))->setState(isOpen(RailSessionSection::aiTasks), std::nullopt);
    static_cast<RailSectionHeader*>(header(RailSessionSection::files))->setState(isOpen(RailSessionSection::files), fileCount());
}

void RailSessionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every appearance applies the store's last request once more.
    navigate(m_store->sessionSectionRequest());
}

void RailSessionView::navigate(const std::optional<RailSessionSectionRequest>& request)
{
    // Requests that arrive while the view is hidden are skipped here; `showEvent` picks up the one
    // the store holds.
    if (!request || !isVisible()) return;
    const RailSessionSection section = request->section;
    setOpen(section, true);
    QPointer<RailSessionView> self(this);
    Clock* clock = &m_store->clock();
    // Control returns to the event loop during the wait, so the content just added can be laid out
    // before the container scrolls.
    OwnedTask::start(this, QStringLiteral("rail section scroll"), [self, clock, section](CancellationToken token) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> wait = clock->sleepFor(80, token);
            co_await std::move(wait);
        } catch (const CancelledError&) {
        }
        // The view may have been destroyed during the wait, hence the guarded pointer. A cancelled
        // wait also ends up here and asks for the scroll at once.
        if (self) Q_EMIT self->scrollToSection(section);
    });
}

} // namespace tolvane
