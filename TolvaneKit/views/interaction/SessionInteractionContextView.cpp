/*
 * Turns context rows into a column of labels and command blocks, and keeps each block as tall as
 * the text it shows. The constructor fills parallel lists of commands, toggles and boxes, one
 * entry per "code" row in row order, and later methods pair them by index. A new line limit, a
 * change of the shared open state, a viewport resize or a changed cut report leads to refresh(),
 * which reapplies the limit, fixes the box heights and updates the toggles. heightFor() only
 * calculates and leaves the widgets as they are.
 */
#include "TolvaneKit/views/interaction/SessionInteractionContextView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/views/interaction/SessionInteractionCommandText.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// Re-measures the command boxes whenever the block's width changes.
class ContextBlockWidthWatch final : public QObject {
public:
    ContextBlockWidthWatch(QObject* parent, std::function<void()> onResize)
        : QObject(parent), m_onResize(std::move(onResize)) {}
    // Only listens: the event is passed on, so the watched viewport still handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

constexpr int kCommandPadX = 8;
constexpr int kCommandPadY = 6;

} // namespace

SessionInteractionContextView::SessionInteractionContextView(QList<SessionInteraction::ContextRow> rows, bool boxed,
                                                             int codeLines, bool expanded, QWidget* parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
    , m_boxed(boxed)
    , m_codeLines(codeLines)
    , m_expanded(expanded)
{
    setObjectName(QStringLiteral("session-interaction-context"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* watch = new ContextBlockWidthWatch(this, [this] { refresh(); });
    for (const SessionInteraction::ContextRow& row : m_rows) {
        if (row.kind == QLatin1String("code")) {
            auto* block = new QFrame(this);
            block->setObjectName(QStringLiteral("interaction.command"));
            block->setAccessibleName(QStringLiteral("Command"));
            // The backslash keeps the dot inside the object name; unescaped, a style sheet would
            // read ".command" as a class selector and the rule would not match this frame.
            block->setStyleSheet(QStringLiteral("QFrame#interaction\\.command { background: rgba(128,128,128,0.14); border-radius: 8px; }"));
            auto* blockColumn = new QVBoxLayout(block);
            blockColumn->setContentsMargins(0, 0, 0, 0);
            blockColumn->setSpacing(0);
            auto* box = new QScrollArea(block);
            box->setObjectName(QStringLiteral("session-interaction-command-box"));
            box->setFrameShape(QFrame::NoFrame);
            // The padded widget follows the viewport's width, so the command wraps there instead
            // of needing the horizontal bar, which is off.
            box->setWidgetResizable(true);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setStyleSheet(QStringLiteral("background: transparent;"));
            auto* padded = new QWidget(box);
            auto* pad = new QVBoxLayout(padded);
            pad->setContentsMargins(kCommandPadX, kCommandPadY, kCommandPadX, kCommandPadY);
            auto* command = new SessionInteractionCommandText(row.text, m_expanded ? std::nullopt : std::optional<int>(m_codeLines),
                                                              padded);
            pad->addWidget(command);
            box->setWidget(padded);
            blockColumn->addWidget(box);
            auto* toggleRow = new QHBoxLayout();
            toggleRow->setContentsMargins(4, 0, 4, 4);
            toggleRow->addStretch(1);
            auto* toggle = new QPushButton(block);
            toggle->setObjectName(QStringLiteral("interaction.showFullCommand"));
            toggle->setFont(DesignFont::system(10, QFont::DemiBold));
            toggle->setFlat(true);
            toggleRow->addWidget(toggle);
            blockColumn->addLayout(toggleRow);
            connect(toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
            // The flag covers the whole view while the report comes from one command, so the value
            // stored here is provisional: refresh() combines all commands again. If one of two cut
            // commands now fits, the flag turns false here and true again in refresh().
            connect(command, &SessionInteractionCommandText::cutChanged, this, [this](bool cut) {
                if (cut == m_commandCut) return;
                m_commandCut = cut;
                refresh();
            });
            // The viewport is watched rather than the view because refresh() wraps the text to the
            // viewport's width, which also shrinks when a vertical scroll bar takes up space.
            box->viewport()->installEventFilter(watch);
            m_commands.append(command);
            m_toggles.append(toggle);
            m_boxes.append(box);
            column->addWidget(block);
            continue;
        }
        auto* label = new QLabel(row.text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (row.kind == QLatin1String("tool")) {
            label->setObjectName(QStringLiteral("session-interaction-context-tool"));
            label->setFont(DesignFont::system(11, QFont::DemiBold));
            QPalette muted = label->palette();
            muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
            label->setPalette(muted);
        } else {
            label->setObjectName(QStringLiteral("session-interaction-context-text"));
            label->setFont(DesignFont::system(11));
        }
        m_others.append(label);
        column->addWidget(label);
    }
    for (SessionInteractionCommandText* command : m_commands) m_commandCut = m_commandCut || command->cut();
    // The commands measured themselves before cutChanged was connected, so their state is read
    // through cut(). This first pass also gives the boxes their heights and the toggles their
    // texts, which the loop above leaves unset.
    refresh();
}

void SessionInteractionContextView::setCodeLines(int lines)
{
    if (lines == m_codeLines) return;
    m_codeLines = lines;
    refresh();
}

// The early return lets a host answer expandedChanged by calling this again with the same value
// without starting a loop. The signal comes after refresh(), so listeners find the new limits and
// box heights already applied.
void SessionInteractionContextView::setExpanded(bool expanded)
{
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    refresh();
    Q_EMIT expandedChanged(expanded);
}

// Uses the given line count instead of the stored one and ignores the open state, so a line count
// can be tried before setCodeLines() applies it. For a code row at width 300 with 3 lines of 14
// points, the text wraps at 284; a full height of 70 is limited to 42, and with 12 of padding, a
// toggle of 20 and its bottom margin of 4 the row adds 78. Rows after the first add the column's
// spacing of 4.
int SessionInteractionContextView::heightFor(int width, int lines) const
{
    int total = 0;
    qsizetype codeIndex = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const SessionInteraction::ContextRow& row = m_rows.at(i);
        if (i > 0) total += 4;
        if (row.kind == QLatin1String("code")) {
            const SessionInteractionCommandText* command = m_commands.at(codeIndex++);
            const int inner = std::max(1, width - 2 * kCommandPadX);
            const int full = command->fullHeight(inner);
            const int limit = lines * command->label()->fontMetrics().lineSpacing();
            // codeIndex has already moved on to the next command, so the toggle of this one is at
            // codeIndex - 1.
            const QPushButton* toggle = m_toggles.at(codeIndex - 1);
            total += std::min(full, limit) + 2 * kCommandPadY + toggle->sizeHint().height() + 4;
        } else {
            total += fontMetrics().boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, row.text).height();
        }
    }
    return total;
}

void SessionInteractionContextView::refresh()
{
    bool cut = false;
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        SessionInteractionCommandText* command = m_commands.at(i);
        // setLines() can emit cutChanged and so enter refresh() again from inside this loop. The
        // nesting ends because setLines() returns at once when the limit is unchanged.
        command->setLines(m_expanded ? std::nullopt : std::optional<int>(m_codeLines));
        cut = cut || command->cut();
        QScrollArea* box = m_boxes.at(i);
        const int inner = std::max(1, box->viewport()->width() - 2 * kCommandPadX);
        const int content = command->shownHeight(inner) + 2 * kCommandPadY;
        const bool scrolls = m_expanded && m_boxed;
        box->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // A content height of 300 gives a box of 220 that scrolls when open in a boxed view;
        // otherwise the box takes the full 300 and needs no bar. The new height resizes the
        // viewport and triggers another refresh(), which finds the same height for an unchanged
        // width and so settles.
        box->setFixedHeight(scrolls ? std::min(content, kBoxedMaxHeight) : content);
    }
    m_commandCut = cut;
    for (QPushButton* toggle : m_toggles) {
        const QString label = m_expanded ? QStringLiteral("Show less") : QStringLiteral("Show full command");
        toggle->setText(label);
        toggle->setAccessibleName(label);
        // Open commands have no limit and are never cut, so the open state must be tested as well
        // or "Show less" would vanish. The flag is shared: one cut command shows the toggle on
        // every block.
        toggle->setVisible(m_expanded || m_commandCut);
    }
}

} // namespace tolvane
