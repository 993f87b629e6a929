/*
 * Stacks a search box, the sort and filter controls and the filter sections in one column, each
 * part made only if the options ask for it. Search text, filter and worker flag live in the shared
 * RailFilterSettings: edits are written there, and its signals bring the field, the clear button
 * and the toggle's badge into line. Keyboard focus is the panel's own state; setFocused records it
 * and calls placeControls, which moves the controls between the search box and a row below. The
 * filter button just emits filtersRequested, and the caller reports the outcome through
 * setShowFilters.
 */
#include "TolvaneKit/views/rail/RailSearchPanel.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/views/rail/RailSortMenu.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The search box: a radius-10 rounded rectangle in a faint tint.
class RailSearchPanelBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The two factors give an opacity of 0.081.
        painter.setBrush(RedesignPalette::text.opacity(0.18 * 0.45).resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

// The settings must not be null and must outlive the panel, which reads them whenever it counts
// filters or places the controls.
RailSearchPanel::RailSearchPanel(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("rail-search-panel"));
    Q_ASSERT(m_options.state);
    RailFilterSettings* state = m_options.state;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(5);

    // Without sort options there is no filter button either. m_controls and m_toggle then stay
    // null, which updateToggle and placeControls check for.
    if (m_options.showsFilterToggle && m_options.sort) {
        m_controls = new QWidget(this);
        m_controls->setObjectName(QStringLiteral("rail-controls"));
        auto* h = new QHBoxLayout(m_controls);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        m_sortMenu = new RailSortMenu(*m_options.sort, m_options.sections.clock, m_controls);
        h->addWidget(m_sortMenu);
        m_toggle = new RailSymbolButton(TolvaneIconMap::symbol(QStringLiteral("filter")), QSize(44, 44), 19, m_controls);
        m_toggle->setObjectName(QStringLiteral("rail-filters-toggle"));
        h->addWidget(m_toggle);
        connect(m_toggle, &QAbstractButton::clicked, this, [this] {
            // Losing focus already reports through the event filter; the explicit setFocused
            // covers the case where no focus event comes. Either way the search has ended before
            // filtersRequested goes out.
            if (m_field) m_field->clearFocus();
            setFocused(false);
            Q_EMIT filtersRequested();
        });
    }

    if (m_options.showsSearchField) {
        m_box = new RailSearchPanelBox(this);
        m_box->setObjectName(QStringLiteral("rail-search-box"));
        m_box->setFixedHeight(44);
        m_boxLayout = new QHBoxLayout(m_box);
        m_boxLayout->setContentsMargins(11, 0, 2, 0);
        m_boxLayout->setSpacing(8);
        auto* glass = new RailSymbolButton(TolvaneIconMap::symbol(QStringLiteral("search")), QSize(16, 16), 15, m_box);
        glass->setObjectName(QStringLiteral("rail-search-magnifier"));
        glass->setAccessibleName(QStringLiteral("Search"));
        glass->setColor(RedesignPalette::muted);
        glass->setFocusPolicy(Qt::NoFocus);
        // The magnifier is decoration: mouse events pass through it to the box.
        glass->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_boxLayout->addWidget(glass);
        m_field = new QLineEdit(m_box);
        m_field->setObjectName(QStringLiteral("rail-search-field"));
        m_field->setAccessibleName(QStringLiteral("Search sessions"));
        m_field->setPlaceholderText(QStringLiteral("Search every session"));
        m_field->setFrame(false);
        m_field->setFont(DesignFont::body());
        m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        m_field->setText(state->search());
        // QLineEdit has no signal for gaining focus, so its focus events are watched in
        // eventFilter.
        m_field->installEventFilter(this);
        m_boxLayout->addWidget(m_field, 1);
        m_clear = new RailSymbolButton(QStringLiteral("xmark.circle.fill"), QSize(28, 28), 15, m_box);
        m_clear->setObjectName(QStringLiteral("rail-search-clear"));
        m_clear->setAccessibleName(QStringLiteral("Clear search"));
        m_clear->setColor(RedesignPalette::muted);
        // A click leaves the focus in the field, so typing can go on and, in the compact rail, the
        // controls stay in their row.
        m_clear->setFocusPolicy(Qt::NoFocus);
        m_clear->setVisible(!state->search().isEmpty());
        m_boxLayout->addWidget(m_clear);
        layout->addWidget(m_box);

        // textEdited fires for the user's changes and not for setText, so text coming from the
        // settings is not written back to them.
        connect(m_field, &QLineEdit::textEdited, this, [state](const QString& text) { state->setSearch(text); });
        connect(m_field, &QLineEdit::returnPressed, this, [this] {
            m_field->clearFocus();
            setFocused(false);
        });
        connect(m_clear, &QAbstractButton::clicked, this, [state] { state->setSearch(QString()); });
        connect(state, &RailFilterSettings::searchChanged, this, [this](const QString& text) {
            // setText moves the cursor to the end, so it is skipped when the field already holds
            // the text, as it does while the user types.
            if (m_field->text() != text) m_field->setText(text);
            m_clear->setVisible(!text.isEmpty());
            // Whether the text is empty helps decide where the controls go.
            placeControls();
        });

        m_controlsRow = new QWidget(this);
        m_controlsRow->setObjectName(QStringLiteral("rail-search-controls-row"));
        m_rowLayout = new QHBoxLayout(m_controlsRow);
        m_rowLayout->setContentsMargins(0, 0, 0, 0);
        m_rowLayout->setSpacing(8);
        // The leading stretch pushes the controls to the trailing end of the row.
        m_rowLayout->addStretch(1);
        layout->addWidget(m_controlsRow);
    }

    if (m_options.showsFilterContent) {
        RailFilterSections::Options sections = m_options.sections;
        // The panel's own settings replace whatever state the caller put into the section options.
        sections.state = state;
        m_sections = new RailFilterSections(std::move(sections), this);
        layout->addWidget(m_sections, 1);
    }

    connect(state, &RailFilterSettings::filterChanged, this, [this] { updateToggle(); });
    connect(state, &RailFilterSettings::includeWorkersAndAutomationChanged, this, [this] { updateToggle(); });
    Appearance::follow(this, [this] { update(); });
    // These first calls set the badge and give the controls, which are in no layout yet, their
    // place.
    updateToggle();
    placeControls();
}

int RailSearchPanel::activeFilterCount() const
{
    return RailFilterRules::activeCount(m_options.state->filter(), m_options.state->includeWorkersAndAutomation());
}

// In the compact rail the controls leave the box while it is in use: with "abc" typed they stay
// below even without focus, and return once the text is empty and the focus gone. A rail that is
// not compact never stacks them.
bool RailSearchPanel::stacksControls() const
{
    return m_options.compactRail && (m_focused || !m_options.state->search().isEmpty());
}

// Records what the caller shows and updates the button's accessible description; it opens nothing.
void RailSearchPanel::setShowFilters(bool showing)
{
    m_showFilters = showing;
    updateToggle();
}

void RailSearchPanel::updateToggle()
{
    if (!m_toggle) return;
    const int count = activeFilterCount();
    m_toggle->setBadge(count);
    m_toggle->setAccessibleName(RailFilterRules::filtersToggleName(count));
    m_toggle->setAccessibleDescription(m_showFilters ? QStringLiteral("selected") : QString());
}

void RailSearchPanel::placeControls()
{
    if (!m_controlsRow) {
        if (m_controls) m_controls->hide(); // the controls live in the search box only
        return;
    }
    // The controls' parent tells which layout holds them, so they move only on a change. Adding
    // them to the other layout gives them a new parent, which hides a widget, hence the show()
    // afterwards.
    const bool stacked = stacksControls();
    if (m_controls) {
        if (stacked) {
            if (m_controls->parentWidget() != m_controlsRow) m_rowLayout->addWidget(m_controls);
        } else if (m_controls->parentWidget() != m_box) {
            m_boxLayout->addWidget(m_controls);
        }
        m_controls->show();
    }
    m_controlsRow->setVisible(stacked);
}

void RailSearchPanel::setFocused(bool focused)
{
    // The same state can arrive twice, from the focus event and from an explicit call; returning
    // early gives one signal for each real change. The controls are moved first, so listeners find
    // the new layout.
    if (focused == m_focused) return;
    m_focused = focused;
    placeControls();
    Q_EMIT searchFocusChanged(focused);
}

bool RailSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still reaches the field.
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) setFocused(true);
        else if (event->type() == QEvent::FocusOut) setFocused(false);
    }
    return QWidget::eventFilter(watched, event);
}

void RailSearchPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), RedesignPalette::text.opacity(0.025).resolve(this));
}

void RailSearchPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised,
    // and keeps the focus state. A hide by the program ends the search.
    if (!event->spontaneous()) setFocused(false);
}

} // namespace tolvane
