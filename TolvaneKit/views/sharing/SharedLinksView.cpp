/*
 * Shows the store's share links as a scrolling settings page and passes the user's presses on to
 * the store. Data flows one way: a button calls load(), revoke() or revokeAll(), the store emits
 * changed, and the view then runs rebuildRows() followed by updateView(). The view itself keeps
 * just the confirmation step of "Revoke all" and a copy of the links it last drew, which tells it
 * whether the rows need rebuilding.
 */
#include "TolvaneKit/views/sharing/SharedLinksView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"
#include "TolvaneKit/stores/sharing/SharedLinksStore.h"
#include "TolvaneKit/views/sharing/ElidedAddressLabel.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SharedLinksView::SharedLinksView(SharedLinksStore* store, QUrl webOrigin, QWidget* parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_webOrigin(std::move(webOrigin))
{
    // The view adopts a store that has no parent. A store with a parent stays with its owner and
    // has to outlive the view's use of it. The store must not be null, as it is dereferenced right
    // here.
    if (!m_store->parent()) m_store->setParent(this);
    setObjectName(QStringLiteral("settings-shared-links"));
    setAccessibleName(QStringLiteral("Shared links"));
    setWindowTitle(QStringLiteral("Shared links"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shared-links-page"));
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(WorkspaceTabParts::plainLine(QStringLiteral("Every public read-only link created from a session\u2019s Share link action. "
                                                     "Revoking a link takes it offline immediately."),
                                      DesignFont::footnote(), SystemColors::secondary, QStringLiteral("shared-links-description"), page));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(10);
    m_refresh = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), page);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setObjectName(QStringLiteral("shared-links-refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_store->load(); });
    toolbar->addWidget(m_refresh);
    m_revokeAll = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Revoke all"), page);
    m_revokeAll->setObjectName(QStringLiteral("shared-links-revoke-all"));
    m_revokeAll->setAccessibleName(QStringLiteral("Revoke all"));
    connect(m_revokeAll, &QAbstractButton::clicked, this, [this] { pressRevokeAll(); });
    toolbar->addWidget(m_revokeAll);
    m_confirmAll = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Confirm revoke all"), page);
    m_confirmAll->setObjectName(QStringLiteral("shared-links-confirm-revoke-all"));
    m_confirmAll->setAccessibleName(QStringLiteral("Confirm revoke all"));
    connect(m_confirmAll, &QAbstractButton::clicked, this, [this] { pressRevokeAll(); });
    toolbar->addWidget(m_confirmAll);
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    m_warning = WorkspaceTabParts::plainLine(QStringLiteral("This removes every active public link."), DesignFont::footnote(), SystemColors::red,
                                QStringLiteral("shared-links-warning"), page);
    column->addWidget(m_warning);

    m_loading = WorkspaceTabParts::loadingLine(QStringLiteral("Loading shared links…"), QStringLiteral("shared-links-loading"), page);
    column->addWidget(m_loading);

    m_error = WorkspaceTabParts::plainLine(QString(), DesignFont::footnote(), SystemColors::red, QStringLiteral("shared-links-error"), page);
    column->addWidget(m_error);
    m_notice = WorkspaceTabParts::plainLine(QString(), DesignFont::footnote(), SystemColors::secondary, QStringLiteral("shared-links-notice"), page);
    column->addWidget(m_notice);
    m_empty = WorkspaceTabParts::plainLine(QStringLiteral("No share links yet."), DesignFont::footnote(), SystemColors::secondary,
                              QStringLiteral("shared-links-empty"), page);
    column->addWidget(m_empty);

    m_rows = new QWidget(page);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rows);
    column->addStretch(1);
    // Called once the page has its layout, as QScrollArea requires; from here on the scroll area
    // owns the page.
    setWidget(page);

    Appearance::follow(page, [page] {
        QPalette p = page->palette();
        p.setColor(QPalette::Window, RedesignPalette::sheet.resolve(page));
        page->setPalette(p);
    });
    connect(m_store, &SharedLinksStore::changed, this, [this] {
        rebuildRows();
        updateView();
    });
    // Draws what the store already holds, since a store that was filled earlier may not emit
    // changed again before the view is first seen.
    rebuildRows();
    updateView();
}

QSize SharedLinksView::sizeHint() const
{
    // QScrollArea's own hint is capped at a size based on the font height. This one reports the
    // page in full: a page of 500 by 900 with no frame gives 500 by 900, and a frame would add its
    // width on both sides.
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return {content.width() + 2 * frameWidth(), content.height() + 2 * frameWidth()};
}

void SharedLinksView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Loads on each show, not just the first, so returning to the page picks up links created or
    // revoked elsewhere.
    m_store->load();
}

void SharedLinksView::pressRevokeAll()
{
    // Both the "Revoke all" and "Confirm revoke all" buttons lead here, and the flag tells the two
    // steps apart. The first press only sets it, which swaps the buttons and shows the warning;
    // the second clears it and revokes.
    if (!m_confirmingAll) {
        m_confirmingAll = true;
        updateView();
        return;
    }
    // Cleared before the store is called, so any change signal that call emits already finds the
    // view out of its confirmation step.
    m_confirmingAll = false;
    updateView();
    m_store->revokeAll();
}

void SharedLinksView::rebuildRows()
{
    // The store also signals changes that concern only loading, the error or the notice. Skipping
    // equal lists then keeps the existing row widgets, and with them any focus or text selection,
    // instead of building them anew.
    if (m_shownLinks == m_store->links()) return;
    m_shownLinks = m_store->links();
    // Rows and dividers sit in the same layout, so this one loop clears both.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from view now, deleted when the event loop gets to it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<WorkspaceShareLink>& links = m_store->links();
    for (qsizetype i = 0; i < links.size(); ++i) {
        const WorkspaceShareLink& link = links.at(i);
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("shared-link-row"));
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 12, 0, 12);
        v->setSpacing(8);
        DesignLabel* heading = WorkspaceTabParts::plainLine(link.heading(), DesignFont::headline(), SystemColors::primary,
                                               QStringLiteral("shared-link-heading"), row);
        // Caps the wrapped heading at about two lines: with a line spacing of 18 the limit is 18 *
        // 2 + 2 = 38 pixels.
        heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 2);
        v->addWidget(heading);
        auto* url = new ElidedAddressLabel(link.url(m_webOrigin), Qt::ElideMiddle, DesignFont::monospaced(10),
                                           SystemColors::primary, row);
        url->setObjectName(QStringLiteral("shared-link-url"));
        v->addWidget(url);
        auto* line = new QHBoxLayout;
        DesignLabel* state = WorkspaceTabParts::plainLine(link.statusLabel(), DesignFont::system(10), SystemColors::secondary,
                                             QStringLiteral("shared-link-state"), row);
        // plainLine() turns word wrap on; the short state shares its line with the button and
        // should stay on one line.
        state->setWordWrap(false);
        line->addWidget(state);
        line->addStretch(1);
        // An inactive link gets no button at all, so updateView() has no row buttons to enable or
        // disable.
        if (link.isActive()) {
            auto* revoke = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Revoke"), row);
            revoke->setObjectName(QStringLiteral("shared-link-revoke"));
            revoke->setAccessibleName(QStringLiteral("Revoke"));
            // Copied out because link refers into the store's list, which may have changed by the
            // time the button is pressed.
            const QString token = link.token;
            connect(revoke, &QAbstractButton::clicked, this, [this, token] { m_store->revoke(token); });
            line->addWidget(revoke);
        }
        v->addLayout(line);
        m_rowsLayout->addWidget(row);
        // A divider after every row but the last.
        if (i + 1 < links.size()) {
            auto* divider = new QFrame(m_rows);
            divider->setObjectName(QStringLiteral("shared-link-divider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            m_rowsLayout->addWidget(divider);
        }
    }
}

void SharedLinksView::updateView()
{
    // sizeHint() follows the page's content, so the surrounding layout has to be told to ask for
    // it again.
    updateGeometry();
    const bool anyActive = m_store->hasActiveLink();
    m_refresh->setEnabled(!m_store->loading());
    // At most one of these two buttons is visible, and neither is when no link is active.
    m_revokeAll->setVisible(anyActive && !m_confirmingAll);
    m_confirmAll->setVisible(anyActive && m_confirmingAll);
    m_warning->setVisible(m_confirmingAll);
    // The loading line is for a load with nothing to show yet. Reloading with three links present
    // keeps the rows on screen, and only the disabled Refresh button tells of it.
    m_loading->setVisible(m_store->loading() && m_store->links().isEmpty());
    m_error->setText(m_store->error().value_or(QString()));
    m_error->setVisible(m_store->error().has_value());
    m_notice->setText(m_store->notice().value_or(QString()));
    m_notice->setVisible(m_store->notice().has_value());
    // An empty list counts as "no links" only when nothing is loading and no error is set;
    // otherwise the loading or error line speaks instead.
    m_empty->setVisible(m_store->links().isEmpty() && !m_store->loading() && !m_store->error());
}

} // namespace tolvane
