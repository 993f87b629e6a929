/*
 * Builds the filter sheet from a header, a scrolling RailSearchPanel and a footer, around settings
 * that the caller owns. The clear button writes to those settings, and their change signals lead
 * back to updateTexts, which rewrites the header note and the done button. The session count does
 * not come from the settings: the caller passes it in through setSessionCount. Closing is only
 * requested, by emitting dismissRequested.
 */
#include "TolvaneKit/views/rail/RailSearchDialog.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RailSheetContainer.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// "Show N sessions": semibold 14-point dark ink on an accent capsule.
class RailSearchDialogDoneButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The width follows the text with 32 to spare, so a text 100 wide gives a button of 132 by 44.
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 32, 44};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ConsolePalette::accent.resolve(this);
        if (isDown()) fill = fill.darker(110);
        // The capsule is inset by 4 at top and bottom: a button 44 high draws one 36 high with a
        // radius of 18, while the full 44 stays clickable.
        const QRectF r = QRectF(rect()).adjusted(0, 4, 0, -4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setPen(QColor(17, 16, 0));
        painter.setFont(font());
        painter.drawText(r, Qt::AlignCenter, text());
    }
};

} // namespace

// The settings must be there and outlive the dialog, which reads them again on each update.
// m_sessionCount is taken from m_options, not from the moved argument, and relies on m_options
// being declared first.
RailSearchDialog::RailSearchDialog(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_sessionCount(m_options.sessionCount)
{
    setObjectName(QStringLiteral("rail-search-dialog"));
    Q_ASSERT(m_options.state);
    RailFilterSettings* state = m_options.state;

    // The note starts with a count of 0 and gets the real one from updateTexts at the end of the
    // constructor.
    auto* header = new SheetHeader(QStringLiteral("Filters"), RailFilterRules::activeNote(0),
                                   QStringLiteral("rail-filter-active-count"), QStringLiteral("Close filters"),
                                   QStringLiteral("rail-search-close"), [this] { Q_EMIT dismissRequested(); });
    m_note = header->noteLabel();

    RailSearchPanel::Options panel;
    // The panel writes this pointer into its sections' options itself, so the tiles and the clear
    // button work on the same settings. With the toggle and the search field off, the sections are
    // all it shows.
    panel.state = state;
    panel.showsFilterToggle = false;
    panel.showsSearchField = false;
    panel.showsFilterContent = true;
    panel.compactRail = false;
    panel.sections = m_options.sections;
    m_panel = new RailSearchPanel(std::move(panel));

    auto* footer = new QWidget;
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 0, 0, 0);
    m_clear = new QPushButton(QStringLiteral("Clear filters"), footer);
    m_clear->setObjectName(QStringLiteral("rail-filter-clear"));
    m_clear->setMinimumHeight(44);
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    h->addWidget(m_clear);
    h->addStretch(1);
    m_done = new RailSearchDialogDoneButton(footer);
    m_done->setObjectName(QStringLiteral("rail-filter-done"));
    m_done->setFont(DesignFont::system(14, QFont::DemiBold));
    m_done->setMinimumHeight(44);
    m_done->setCursor(Qt::PointingHandCursor);
    h->addWidget(m_done);

    // The container has to take the panel in before the background fill is switched off below,
    // because a scroll area switches it on when it receives its widget.
    m_sheet = new RailSheetContainer(header, QStringLiteral("rail-filters-scroll"), QStringLiteral("rail-filters-sheet"),
                                     m_panel, footer, this);
    // The scroll area fills its content with the window colour; the panel
    // draws its own faint tint instead.
    m_panel->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    setMinimumSize(360, 360);
    setMaximumWidth(420);

    // No text is updated here; that follows from the settings' change signals.
    connect(m_clear, &QPushButton::clicked, this, [state] { state->clearFilters(); });
    connect(m_done, &QPushButton::clicked, this, [this] { Q_EMIT dismissRequested(); });
    connect(state, &RailFilterSettings::filterChanged, this, [this] { updateTexts(); });
    connect(state, &RailFilterSettings::includeWorkersAndAutomationChanged, this, [this] { updateTexts(); });
    Appearance::follow(this, [this] {
        // The accent is resolved to a fixed colour, so it has to be set again when the appearance
        // changes. Starting from the button's own palette keeps its other colours.
        QPalette p = m_clear->palette();
        p.setColor(QPalette::ButtonText, ConsolePalette::accent.resolve(this));
        m_clear->setPalette(p);
    });
    updateTexts();
}

RailFilterSections* RailSearchDialog::sections() const { return m_panel->sections(); }

int RailSearchDialog::activeFilterCount() const
{
    return RailFilterRules::activeCount(m_options.state->filter(), m_options.state->includeWorkersAndAutomation());
}

QString RailSearchDialog::activeNoteText() const { return m_note ? m_note->text() : QString(); }

// The number is taken as given and nothing is emitted, so the caller may call this from its own
// reaction to a filter change.
void RailSearchDialog::setSessionCount(int count)
{
    m_sessionCount = count;
    updateTexts();
}

void RailSearchDialog::updateTexts()
{
    // The header may have no note label, hence the check here and in activeNoteText.
    if (m_note) m_note->setText(RailFilterRules::activeNote(activeFilterCount()));
    m_done->setText(RailFilterRules::showSessionsTitle(m_sessionCount));
    m_done->setAccessibleName(m_done->text());
    // The button's size hint depends on its text, so the footer's layout has to ask for it again.
    m_done->updateGeometry();
}

} // namespace tolvane
