/*
 * Shows one settings tab as a title, a summary and a pane of widgets made by the registry. `show`
 * swaps the pane when the route key changes, and `setHighlighted` lights controls inside the pane
 * that is there. Both end in `scrollToHighlight`, which waits one turn of the event loop so that a
 * new pane has been laid out before positions are read.
 */
#include "TolvaneMac/settings/SettingsV2MacTabContent.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneMac/settings/SettingsPaneRegistry.h"

#include <QtCore/QTimer>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsV2MacTabContent::SettingsV2MacTabContent(const SettingsPaneRegistry& registry, SettingsWindow* window, QWidget* parent)
    : QScrollArea(parent), m_registry(registry), m_window(window)
{
    setObjectName(QStringLiteral("settings-tab-content"));
    setAccessibleName(QStringLiteral("Settings of the tab"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("settings-tab-body"));
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(12);
    QFont title = DesignFont::system(17, QFont::DemiBold);
    m_title = new DesignLabel(QString(), title, SystemColors::primary, body);
    m_title->setObjectName(QStringLiteral("settings-tab-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_column->addWidget(m_title);
    m_summary = new DesignLabel(QString(), DesignFont::system(12), SystemColors::secondary, body);
    m_summary->setObjectName(QStringLiteral("settings-tab-summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_column->addWidget(m_summary);
    // The stretch takes the spare height below, so a short pane stays at the top.
    m_column->addStretch(1);
    setWidget(body);
    viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
}

void SettingsV2MacTabContent::show(const SettingsV2Section& section, const SettingsV2Tab& tab)
{
    // Set before the early return: a reloaded catalog can change these texts while the route key
    // stays the same.
    m_title->setText(tab.title);
    m_summary->setText(section.summary);
    const QString key = SettingsPaneRegistry::routeKey(section.id, tab.id);
    if (key == m_key && m_pane) return;
    m_key = key;
    if (m_pane) {
        // The old pane is hidden at once because its deletion waits for the event loop, and both
        // panes would otherwise show in the column.
        m_pane->hide();
        m_pane->deleteLater();
    }
    m_pane = new QWidget(widget());
    m_pane->setObjectName(QStringLiteral("settings-pane"));
    auto* stack = new QVBoxLayout(m_pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    const QList<QWidget*> parts = m_registry.make({m_window, key});
    if (parts.isEmpty()) {
        auto* fallback = new DesignLabel(SettingsPaneRegistry::fallbackText(), DesignFont::body(), SystemColors::secondary, m_pane);
        fallback->setObjectName(QStringLiteral("settings-tab-fallback"));
        stack->addWidget(fallback);
    }
    // Adding a part to the stack makes it a child of `m_pane`, so it is deleted with the pane.
    for (QWidget* part : parts) stack->addWidget(part, 0, Qt::AlignTop);
    // Index 2 is the place after the title (0) and the summary (1), ahead of the stretch.
    m_column->insertWidget(2, m_pane);
    verticalScrollBar()->setValue(0);
    SettingsV2SettingHighlight::applyAll(m_pane, m_highlighted);
    scrollToHighlight();
}

void SettingsV2MacTabContent::setHighlighted(const std::optional<QString>& settingID)
{
    m_highlighted = settingID;
    SettingsV2SettingHighlight::applyAll(m_pane, m_highlighted);
    scrollToHighlight();
}

// Brings the first lit control to the top. With no highlight it returns at once and leaves the
// scroll position alone.
void SettingsV2MacTabContent::scrollToHighlight()
{
    if (!m_highlighted || !m_pane) return;
    // After the layout has placed a pane that was just built.
    QTimer::singleShot(0, this, [this] {
        SettingsV2SettingHighlight* lit = nullptr;
        for (SettingsV2SettingHighlight* h : m_pane->findChildren<SettingsV2SettingHighlight*>())
            if (h->active()) {
                lit = h;
                break;
            }
        if (!lit) return;
        // Finishes a pending layout now, so that the position read next is the final one.
        widget()->layout()->activate();
        // The offset is measured in the scrolled body: a control 300 pixels down sets the bar to
        // 300, or to its maximum if the body is too short for that.
        verticalScrollBar()->setValue(lit->mapTo(widget(), QPoint(0, 0)).y());
    });
}

} // namespace tolvane
