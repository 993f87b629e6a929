/*
 * Lays out a preview window with two independent parts: a text summary of the fleet store and a
 * set of status widgets. Store signals lead to showStore(), which rebuilds the three texts and the
 * button's state from the store's current values. The widgets change through setStatus() instead,
 * called from outside with a result. The window starts no refresh itself; its button emits
 * refreshRequested for its owner to act on.
 */
#include "TolvaneMac/preview/FleetWidgetsPreview.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsoleSecondaryButton.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"
#include "TolvaneKit/views/fleet/FleetWidgetSizes.h"

#include <QtWidgets/QBoxLayout>

namespace tolvane {

namespace {

// Makes a section title and marks it as a heading, so that both sections look and are announced
// alike.
DesignLabel* fleetPreviewSection(const QString& title, QWidget* parent)
{
    auto* label = new DesignLabel(title, DesignFont::headline(), ConsolePalette::text, parent);
    label->setHeading(true);
    return label;
}

} // namespace

// The store is kept by reference and read on each update, so it must outlive this widget.
FleetWidgetsPreview::FleetWidgetsPreview(const FleetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("fleet-widgets-preview"));
    setWindowTitle(QStringLiteral("Tolvane · Widgets preview"));
    // Lets the widget paint the Window colour of its palette, which the appearance callback below
    // sets.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);

    column->addWidget(fleetPreviewSection(QStringLiteral("Fleet store"), this));
    auto* storeRow = new QHBoxLayout;
    storeRow->setSpacing(12);
    auto* storeText = new QVBoxLayout;
    storeText->setSpacing(2);
    // This label and the next two start empty; showStore() at the end of the constructor gives
    // them their first text.
    m_sessionCount = new DesignLabel({}, DesignFont::body(), ConsolePalette::text, this);
    m_sessionCount->setObjectName(QStringLiteral("fleet-preview-session-count"));
    storeText->addWidget(m_sessionCount);
    m_refreshState = new DesignLabel({}, DesignFont::caption2(), ConsolePalette::muted, this);
    m_refreshState->setObjectName(QStringLiteral("fleet-preview-refresh-state"));
    storeText->addWidget(m_refreshState);
    m_problems = wrappedLabel({}, DesignFont::caption2(), &ConsolePalette::muted, this);
    m_problems->setObjectName(QStringLiteral("fleet-preview-problems"));
    storeText->addWidget(m_problems);
    storeRow->addLayout(storeText, 1);
    m_refresh = new ConsoleSecondaryButton(QStringLiteral("Refresh"), std::nullopt, this);
    m_refresh->setObjectName(QStringLiteral("fleet-preview-refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    storeRow->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(storeRow);
    connect(m_refresh, &QAbstractButton::clicked, this, &FleetWidgetsPreview::refreshRequested);

    column->addSpacing(8);
    column->addWidget(fleetPreviewSection(QStringLiteral("Status widgets"), this));
    m_statusNote = new DesignLabel(QStringLiteral("Reading the fleet status\u2026"), DesignFont::caption2(), ConsolePalette::muted, this);
    m_statusNote->setObjectName(QStringLiteral("fleet-preview-status-note"));
    column->addWidget(m_statusNote);
    // The widgets need a result to be built with, so they get a failed one as a placeholder. It
    // stays out of sight until setStatus() replaces it.
    m_sizes = new FleetWidgetSizes(FleetStatusResult::failed(QStringLiteral("Reading the fleet status\u2026")), this);
    // Shown once the first status is read.
    // Hidden until the first read answers, but counted in the window's size.
    QSizePolicy policy = m_sizes->sizePolicy();
    // Without this the layout would give the hidden widgets no room, and the content would jump
    // when they appear.
    policy.setRetainSizeWhenHidden(true);
    m_sizes->setSizePolicy(policy);
    m_sizes->hide();
    column->addWidget(m_sizes);
    column->addStretch(1);

    connect(&store, &FleetStore::sessionsChanged, this, &FleetWidgetsPreview::showStore);
    // All three signals lead to the same full update, so the order in which they arrive does not
    // matter.
    connect(&store, &FleetStore::refreshStateChanged, this, &FleetWidgetsPreview::showStore);
    connect(&store, &FleetStore::refreshFinished, this, &FleetWidgetsPreview::showStore);
    Appearance::follow(this, [this] {
        QPalette palette = this->palette();
        // The colour is resolved for this widget and written into a copy of its palette, which
        // leaves the other roles as they were.
        palette.setColor(QPalette::Window, ConsolePalette::background.resolve(this));
        setPalette(palette);
    });
    // Shows the store as it is now; otherwise the texts would stay empty until its next signal.
    showStore();
}

void FleetWidgetsPreview::setStatus(FleetStatusResult result)
{
    m_statusNote->setText(QStringLiteral("From the home server's fleet status report."));
    // Replaced before show(), so the placeholder result is never displayed.
    m_sizes->setResult(std::move(result));
    m_sizes->show();
}

QString FleetWidgetsPreview::sessionCountText(qsizetype sessions, qsizetype live)
{
    // One session of which none is live gives "1 session · 0 live"; three with two live give "3
    // sessions · 2 live". Zero takes the plural form.
    const QString count = sessions == 1 ? QStringLiteral("1 session") : QStringLiteral("%1 sessions").arg(sessions);
    return count + QStringLiteral(" \u00B7 %1 live").arg(live);
}

QString FleetWidgetsPreview::refreshStateText(const FleetStore& store)
{
    // Tested first, so a first refresh that is still running reads as refreshing and not as "Not
    // refreshed yet".
    if (store.isRefreshing()) return store.isSilentRefresh() ? QStringLiteral("Refreshing quietly\u2026") : QStringLiteral("Refreshing\u2026");
    if (!store.hasCompletedFirstRefresh()) return QStringLiteral("Not refreshed yet");
    // The time is converted to the local zone and shown without a date, such as 14:05:09.
    const QString at = store.lastRefresh() ? store.lastRefresh()->toLocalTime().toString(QStringLiteral("HH:mm:ss")) : QString();
    return store.lastError() ? QStringLiteral("Refreshed at %1 with errors").arg(at) : QStringLiteral("Refreshed at %1").arg(at);
}

QString FleetWidgetsPreview::problemsText(const FleetStore& store)
{
    // Up to three problems, one to a line: the connection notice, the organization error and the
    // last refresh error, in that order. With none of them the text is "No errors."
    QStringList lines;
    if (const std::optional<QString> notice = store.railConnectionNotice()) lines.append(*notice);
    if (store.organizationError()) lines.append(*store.organizationError());
    if (store.lastError()) lines.append(*store.lastError());
    return lines.isEmpty() ? QStringLiteral("No errors.") : lines.join(QLatin1Char('\n'));
}

void FleetWidgetsPreview::showStore()
{
    // The size of searchSessions() is shown as the total and the size of allSessions() as the live
    // count.
    m_sessionCount->setText(sessionCountText(m_store.searchSessions().size(), m_store.allSessions().size()));
    m_refreshState->setText(refreshStateText(m_store));
    m_problems->setText(problemsText(m_store));
    // Off while a refresh runs, so a click cannot ask for another; a later store signal brings it
    // back on.
    m_refresh->setEnabled(!m_store.isRefreshing());
}

} // namespace tolvane
