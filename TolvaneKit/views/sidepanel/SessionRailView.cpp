/*
 * Frames the side panel: a header, a bar of tab buttons, and a scroll area holding the status
 * lines and the content of one tab. The store is the source of truth: a click on a tab goes to the
 * store, and its signals lead back to `refreshTabs()`, `refreshStatus()` and `showTab()`. Content
 * is built only once the store has loaded, and just for the selected tab; switching deletes the
 * old view and makes a new one. Requests from the tab views to open links, paths, helpers or
 * questions are passed on as this view's own signals, while scrolling to a section is done here.
 */
#include "TolvaneKit/views/sidepanel/SessionRailView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailCountBadge.h"
#include "TolvaneKit/views/sidepanel/RailPagesView.h"
#include "TolvaneKit/views/sidepanel/RailQuestionsView.h"
#include "TolvaneKit/views/sidepanel/RailSessionView.h"
#include "TolvaneKit/views/sidepanel/RailTodoView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One tab button: symbol with its badge, title under it; filled while selected.
class RailTabButton final : public QAbstractButton {
public:
    RailTabButton(RailTab tab, QWidget* parent)
        : QAbstractButton(parent)
        , m_tab(tab)
    {
        setObjectName(QStringLiteral("rail-tab-") + RailTabs::rawValue(tab));
        // A checkable button flips itself on every click, so the checked state is right only after
        // `setState()` has set it from the store.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Takes selection and count from the store. With a count of 3 the accessible name is the label
    // followed by ", 3"; below 1 it is the label alone, just as no badge is painted.
    void setState(bool selected, qint64 count)
    {
        setChecked(selected);
        m_count = count;
        const QString title = RailTabs::label(m_tab);
        setAccessibleName(count < 1 ? title : title + QStringLiteral(", ") + QString::number(count));
        update();
    }
    qint64 count() const { return m_count; }
    QSize sizeHint() const override { return QSize(70, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(RedesignPalette::surface3.resolve(this));
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        const QColor color = (isChecked() ? RedesignPalette::text : RedesignPalette::muted).resolve(this);
        // Centred across the button: at a width of 70 the symbol spans x 26 to 44.
        const QRectF symbol(width() / 2.0 - 9, 7, 18, 18);
        SymbolIcon::paint(painter, symbol, RailTabs::systemImage(m_tab), color);
        painter.setFont(DesignFont::system(10.5, QFont::Medium));
        painter.setPen(color);
        painter.drawText(QRectF(0, 28, width(), 16), Qt::AlignCenter, RailTabs::label(m_tab));
        if (m_count > 0) {
            const QSize badge = RailCountBadge::size(m_count);
            // The badge is centred 12 to the right of the symbol's edge whatever its width, so
            // longer numbers grow to both sides. With the symbol ending at 44 and a badge 16 wide,
            // it spans 48 to 64.
            const QRectF at(symbol.right() + 12 - badge.width() / 2.0, symbol.top() - 8, badge.width(), badge.height());
            RailCountBadge::paint(painter, at, m_count, this);
        }
        if (hasFocus()) {
            painter.setPen(QPen(RedesignPalette::accent.resolve(this), 1));
            // The brush may still hold the fill of the selected state; without this reset the
            // focus outline would be filled and cover the symbol and title.
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
    }

private:
    RailTab m_tab;
    qint64 m_count = 0;
};

/// The round close button: "xmark" on a surface2 circle, 36 by 36.
class RailCloseButton final : public QAbstractButton {
public:
    explicit RailCloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("rail-close"));
        setAccessibleName(QStringLiteral("Close rail"));
        setToolTip(QStringLiteral("Close rail"));
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(RedesignPalette::surface2.resolve(this));
        painter.drawEllipse(QRectF(rect()));
        // An inset of 11 on each side of the 14 wide symbol fills the fixed 36 exactly, so the
        // cross sits in the middle of the circle.
        SymbolIcon::paint(painter, QRectF(11, 11, 14, 14), QStringLiteral("xmark"), RedesignPalette::muted.resolve(this));
    }
};

// Makes a wrapping status line. The plain text format matters because error and notice texts come
// from outside this class: markup in them is shown as typed and not interpreted.
QLabel* railStatusLabel(const QString& objectName, const DynamicColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignFont::system(12.5));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.resolve(parent).name()));
    return label;
}

} // namespace

// Lays out header, tab bar, divider and scroll area from top to bottom, then connects the store.
// The closing refresh calls bring the view up to date with a store that may already have loaded.
SessionRailView::SessionRailView(RailStore* store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("session-rail"));
    setAccessibleName(QStringLiteral("Session rail"));
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 10, 14, 6);
    auto* title = new QLabel(QStringLiteral("Session rail"), header);
    title->setObjectName(QStringLiteral("rail-title"));
    title->setFont(DesignFont::system(17, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::text.resolve(this).name()));
    m_close = new RailCloseButton(header);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_close);
    if (!m_options.showsClose) {
        // Invisible and inert, but it keeps its place in the row.
        QSizePolicy keep = m_close->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_close->setSizePolicy(keep);
        m_close->hide();
    }
    layout->addWidget(header);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("rail-tab-bar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 0, 10, 8);
    barLayout->setSpacing(2);
    // Buttons are appended in the order of `allCases()`, but `tabButton()` and `refreshTabs()`
    // look them up by `int(tab)`. The two orders must stay the same.
    for (RailTab tab : RailTabs::allCases()) {
        auto* button = new RailTabButton(tab, bar);
        barLayout->addWidget(button);
        m_tabs.append(button);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            m_store->setTab(tab);
            // Needed even when the tab does not change: a click on the selected tab has just
            // unchecked its button, and this checks it again from the store.
            refreshTabs();
        });
    }
    layout->addWidget(bar);
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("rail-divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(RedesignPalette::line.resolve(this).name()));
    layout->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("rail-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so texts wrap to the panel instead of needing
    // the horizontal bar, which is switched off below.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(m_scroll);
    inner->setObjectName(QStringLiteral("rail-scroll-content"));
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(14, 14, 14, 14);
    m_body->setSpacing(8);
    m_errorLine = new QWidget(inner);
    auto* errorLayout = new QHBoxLayout(m_errorLine);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(8);
    m_error = railStatusLabel(QStringLiteral("rail-error"), RedesignPalette::danger, m_errorLine);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_errorLine);
    m_retry->setObjectName(QStringLiteral("rail-retry"));
    m_retry->setAccessibleName(QStringLiteral("Retry"));
    m_retry->setFlat(true);
    m_retry->setFont(DesignFont::system(12.5, QFont::DemiBold));
    errorLayout->addWidget(m_error, 1);
    errorLayout->addWidget(m_retry);
    m_updating = railStatusLabel(QStringLiteral("rail-updating"), RedesignPalette::muted, inner);
    m_updating->setText(QStringLiteral("Updating\u2026"));
    m_loading = new QWidget(inner);
    m_loading->setObjectName(QStringLiteral("rail-loading"));
    auto* loadingLayout = new QHBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 28, 0, 28);
    loadingLayout->setSpacing(8);
    loadingLayout->addStretch(1);
    auto* loadingText = new QLabel(QStringLiteral("Loading\u2026"), m_loading);
    loadingText->setFont(DesignFont::system(14));
    loadingText->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::muted.resolve(this).name()));
    loadingLayout->addWidget(loadingText);
    loadingLayout->addStretch(1);
    m_notice = railStatusLabel(QStringLiteral("rail-link-notice"), RedesignPalette::danger, inner);
    m_notice->hide();
    // The status lines come first and the stretch last. `showTab()` counts on this order when it
    // inserts the tab's view just before the stretch.
    m_body->addWidget(m_errorLine);
    m_body->addWidget(m_notice);
    m_body->addWidget(m_updating);
    m_body->addWidget(m_loading);
    m_body->addStretch(1);
    m_scroll->setWidget(inner);
    layout->addWidget(m_scroll, 1);

    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // Hiding the button does not stop a `click()` made from code, so the option is checked
        // again here.
        if (m_options.showsClose) m_store->setOpen(false, QStringLiteral("close"));
    });
    connect(m_retry, &QPushButton::clicked, store, &RailStore::startRetry);
    connect(store, &RailStore::statusChanged, this, &SessionRailView::refreshStatus);
    connect(store, &RailStore::snapshotChanged, this, &SessionRailView::refreshTabs);
    // `refreshTabs()` moves the highlight and `showTab()` swaps the content; neither does the
    // other's part.
    connect(store, &RailStore::tabChanged, this, [this] {
        refreshTabs();
        showTab();
    });
    refreshTabs();
    refreshStatus();
}

// Gives null for a tab that has no button, since `value()` checks the range.
QAbstractButton* SessionRailView::tabButton(RailTab tab) const
{
    return m_tabs.value(int(tab));
}

// The cast relies on the constructor having put only `RailTabButton` objects into the list.
void SessionRailView::refreshTabs()
{
    for (RailTab tab : RailTabs::allCases())
        static_cast<RailTabButton*>(m_tabs[int(tab)])->setState(m_store->tab() == tab, m_store->count(tab));
}

// Shows the store's error, updating and loading states. An error hides "Updating…", but "Loading…"
// depends on `loaded()` alone, so a failed first load shows the error and the loading line
// together.
void SessionRailView::refreshStatus()
{
    const std::optional<QString>& error = m_store->error();
    m_error->setText(error.value_or(QString()));
    m_errorLine->setVisible(error.has_value());
    m_updating->setVisible(!error && m_store->updating());
    m_loading->setVisible(!m_store->loaded());
    refreshTabs();
    // This is how the first tab appears: `showTab()` does nothing until a status change finds the
    // store loaded.
    showTab();
}

// Puts a message above the tab's content and scrolls up to it, as the reader may be far down the
// page. It stays until `showTab()` builds another tab.
void SessionRailView::showNotice(const QString& text)
{
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    m_notice->show();
    m_scroll->ensureWidgetVisible(m_notice);
}

// Builds the view for the store's current tab. It may be called on every status change, since the
// checks below make repeated calls do nothing.
void SessionRailView::showTab()
{
    if (!m_store->loaded()) return;
    // Keeping the view while its tab stays selected is what lets a half-typed draft or an open row
    // survive status updates.
    if (m_content && m_shownTab == m_store->tab()) return;
    // The old view goes at once, and with it whatever it kept only in its widgets. Its deletion
    // also takes it out of `m_body`, so the insert position further down counts only the fixed
    // items.
    delete m_content;
    m_content = nullptr;
    m_shownTab = m_store->tab();
    // A notice belongs to the tab it was raised on.
    m_notice->hide();
    QWidget* inner = m_scroll->widget();
    switch (*m_shownTab) {
    case RailTab::pages: {
        auto* pages = new RailPagesView(m_store, m_options.base, m_options.pagesWarmup, inner);
        connect(pages, &RailPagesView::linkRequested, this, &SessionRailView::linkRequested);
        m_content = pages;
        break;
    }
    // The to-do view has no signals to pass on; it works with the store directly.
    case RailTab::todo: m_content = new RailTodoView(m_store, inner); break;
    case RailTab::questions: {
        auto* questions = new RailQuestionsView(m_store, m_options.navigation, inner);
        connect(questions, &RailQuestionsView::questionSelected, this, &SessionRailView::questionSelected);
        m_content = questions;
        break;
    }
    case RailTab::session: {
        auto* session = new RailSessionView(m_store, m_options.base, inner);
        connect(session, &RailSessionView::linkRequested, this, &SessionRailView::linkRequested);
        connect(session, &RailSessionView::pathRequested, this, &SessionRailView::pathRequested);
        connect(session, &RailSessionView::helperRequested, this, &SessionRailView::helperRequested);
        // Handled here and not passed on, because the scroll area belongs to this view.
        connect(session, &RailSessionView::scrollToSection, this, &SessionRailView::scrollTo);
        m_content = session;
        break;
    }
    }
    // The last item is the stretch. With the four status widgets and the stretch the count is 5,
    // so the view goes in at 4, below the status lines and above the stretch.
    m_body->insertWidget(m_body->count() - 1, m_content);
    m_content->show();
}

// Works only while the session tab is shown; with any other content the cast gives null and
// nothing moves.
void SessionRailView::scrollTo(RailSessionSection section)
{
    auto* session = qobject_cast<RailSessionView*>(m_content);
    if (!session) return;
    QWidget* block = session->sectionWidget(section);
    // Runs a pending layout pass first; otherwise a block that was just shown or resized could
    // still report its old position.
    m_scroll->widget()->layout()->activate();
    // Measured within the scrolled widget, so `y` is the scroll value that brings the block to the
    // top. The bar limits it to its range: a block at 900 with a maximum of 600 ends at 600.
    const QPoint at = block->mapTo(m_scroll->widget(), QPoint(0, 0));
    m_scroll->verticalScrollBar()->setValue(at.y());
}

// Paints the sheet colour itself, as the constructor turned the automatic background off.
void SessionRailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), RedesignPalette::sheet.resolve(this));
}

} // namespace tolvane
