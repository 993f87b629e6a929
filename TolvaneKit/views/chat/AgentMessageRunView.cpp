/*
 * Shows a list of events as one row: a single event gets its own entry, several get a header
 * button that folds and unfolds an indented list. What is open is kept in a state table under the
 * run's id, either the caller's table or the view's own. Both setRun and the taps that change the
 * fold state end in build, which replaces the whole content from the stored run, builders and
 * state.
 */
#include "TolvaneKit/views/chat/AgentMessageRunView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/chat/SessionHelperTraffic.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Picks the status replies out of a run, in order. They decide the header's wording and mark, and
// toggleGroup unfolds them when a group opens.
QList<SessionConversationEvent> agentRunStatusReplies(const QList<SessionConversationEvent>& run)
{
    QList<SessionConversationEvent> replies;
    for (const SessionConversationEvent& event : run)
        if (SessionHelperTraffic::isStatusReply(event)) replies.append(event);
    return replies;
}

} // namespace

AgentMessageRunView::AgentMessageRunView(AgentMessageRunStates* states, QWidget* parent)
    : QWidget(parent)
    , m_states(states ? states : &m_ownStates)
{
    setObjectName(QStringLiteral("agent-message-run"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void AgentMessageRunView::setRun(const QList<SessionConversationEvent>& run, const QString& rowContextKey,
                                 Builders builders)
{
    // Function objects cannot be compared, so the value records only whether a full-row builder
    // exists. It has to be read before the builders are moved away on the next line.
    AgentMessageRun value{run, rowContextKey, bool(builders.fullEventRow)};
    m_builders = std::move(builders);
    // The state is compared as well, because a table passed in can be changed from outside this
    // view. m_builtState is the state the last non-empty build used.
    if (m_hasValue && value == m_value && m_states->state(m_value.id()) == m_builtState) return;
    m_value = std::move(value);
    m_hasValue = true;
    build();
}

AgentMessageRunState AgentMessageRunView::state() const
{
    return m_states->state(m_value.id());
}

QString AgentMessageRunView::groupTitle(const QList<SessionConversationEvent>& run)
{
    // Status replies take precedence: five events with two replies are titled from those two, and
    // the count of 5 is used only when there are no replies.
    const QList<SessionConversationEvent> replies = agentRunStatusReplies(run);
    if (!replies.isEmpty()) return SessionHelperTraffic::updateLine(replies);
    return AgentMessageFold::groupLine(run.size());
}

SymbolView* AgentMessageRunView::chevron(bool open, QWidget* parent)
{
    auto* mark = new SymbolView(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 10,
                                RedesignPalette::dim, parent);
    mark->setObjectName(QStringLiteral("agent-message-chevron"));
    return mark;
}

QString AgentMessageRunView::chevronIn(const QWidget* widget)
{
    // The search covers the whole subtree, so a widget that holds several marks answers for just
    // one of them.
    const auto* mark = widget ? widget->findChild<SymbolView*>(QStringLiteral("agent-message-chevron")) : nullptr;
    return mark ? mark->symbol() : QString();
}

QList<AgentPlainButton*> AgentMessageRunView::rowButtons() const
{
    // The search starts at the current content, so rows of replaced content that still await
    // deletion are not found.
    return m_content ? m_content->findChildren<AgentPlainButton*>(QStringLiteral("agent-message-row"))
                     : QList<AgentPlainButton*>();
}

AgentSenderLine* AgentMessageRunView::senderLineOf(AgentPlainButton* row)
{
    return row ? qobject_cast<AgentSenderLine*>(row->content()) : nullptr;
}

// Gives null when there is no builder or the builder returns none, so callers must check. Setting
// the parent ties the widget's lifetime to the content it is placed in.
QWidget* AgentMessageRunView::fullRow(const SessionConversationEvent& event, QWidget* parent) const
{
    QWidget* row = m_builders.fullEventRow ? m_builders.fullEventRow(event) : nullptr;
    if (row) row->setParent(parent);
    return row;
}

// Makes the entry for one event: a button with the sender line and, when the event's id is open,
// the text below. An event that is no agent message falls back to the full row, which may be null.
QWidget* AgentMessageRunView::compactRow(const SessionConversationEvent& event, const AgentMessageRunState& state,
                                         QWidget* parent)
{
    const std::optional<AgentMessageInfo> info = AgentMessageFold::info(event);
    if (!info) return fullRow(event, parent);
    const bool open = state.openRows.contains(event.eventID);

    auto* entry = new QWidget(parent);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* button = new AgentPlainButton(entry);
    button->setObjectName(QStringLiteral("agent-message-row"));
    button->setAccessibleName(open ? info->sender : info->line());
    button->setContent(new AgentSenderLine(*info, m_builders.badge, !open, chevron(open, nullptr)));
    // Only the id is captured; tapRow looks the event up again in the run held at the time of the
    // press.
    connect(button, &QAbstractButton::clicked, this, [this, id = event.eventID] { tapRow(id); });
    column->addWidget(button);
    if (open) {
        QWidget* below = nullptr;
        // An open update prefers the full-row builder. Other messages, and updates for which the
        // builder gives nothing, show their text as a selectable label.
        if (info->isUpdate) below = fullRow(event, entry);
        if (!below) {
            QLabel* text = agentMessageBodyLabel(info->body, true, entry);
            text->setContentsMargins(bodyIndent, 0, 0, bodyBottom);
            below = text;
        }
        column->addWidget(below);
    }
    return entry;
}

void AgentMessageRunView::build()
{
    ++m_builds;
    // A tap inside the old content may be what rebuilds it: it goes once the tap is over.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_header = nullptr;
    const QList<SessionConversationEvent>& run = m_value.run;
    // An empty run leaves no content, and heightForWidth then answers 0.
    if (run.isEmpty()) {
        updateGeometry();
        return;
    }
    const AgentMessageRunState current = state();
    m_builtState = current;
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    // A single event has no header, so groupOpen plays no part here, while openRows still decides
    // whether its text shows.
    if (run.size() == 1) {
        if (QWidget* row = compactRow(run.first(), current, m_content)) column->addWidget(row);
    } else {
        const bool hasReplies = !agentRunStatusReplies(run).isEmpty();
        const QString title = groupTitle(run);
        m_header = new AgentPlainButton(m_content);
        m_header->setObjectName(QStringLiteral("agent-message-group"));
        m_header->setAccessibleName(title);
        auto* label = new QWidget;
        label->setMinimumHeight(headerMinimumHeight);
        auto* line = new QHBoxLayout(label);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AgentSenderLine::spacing);
        // The mark is drawn (no emoji font needed): the robot, or the icon
        // that leads an update line, which the line then shows without it.
        QString shown = title;
        bool system = false;
        if (hasReplies) {
            const QString icon = SessionHelperTraffic::updateIcon(agentRunStatusReplies(run));
            system = icon == AgentSenderLine::emojiFor(true);
            // The icon's size counts UTF-16 units: an emoji stored as two units is cut together
            // with its space by mid(3). The accessible name set above keeps the full title.
            if (shown.startsWith(icon + QLatin1Char(' '))) shown = shown.mid(icon.size() + 1);
        }
        auto* robot = new SymbolView(AgentSenderLine::symbolFor(system), AgentSenderLine::markPoints,
                                     RedesignPalette::muted, label);
        robot->setObjectName(QStringLiteral("agent-message-group-mark"));
        line->addWidget(robot, 0, Qt::AlignVCenter);
        auto* text = new FittedLabel(shown, DesignFont::footnote(), RedesignPalette::muted, 1.0, label);
        text->setObjectName(QStringLiteral("agent-message-group-title"));
        text->setTextFormat(Qt::PlainText);
        // With its own width ignored, a long title takes just the space left between the mark and
        // the chevron and cannot widen the row.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(text, 1, Qt::AlignVCenter);
        line->addWidget(chevron(current.groupOpen, label), 0, Qt::AlignVCenter);
        m_header->setContent(label);
        connect(m_header, &QAbstractButton::clicked, this, &AgentMessageRunView::toggleGroup);
        column->addWidget(m_header);

        if (current.groupOpen) {
            for (const SessionConversationEvent& event : run) {
                QWidget* entry = nullptr;
                const bool isMessage = AgentMessageFold::info(event).has_value();
                // With a full-row builder, an open message or an event that is no message is drawn
                // by the builder alone, without the compact line. Without one, compactRow shows an
                // open message's text under its line and gives null for an event that is no
                // message, which is then skipped.
                if ((!isMessage || current.openRows.contains(event.eventID)) && m_builders.fullEventRow)
                    entry = fullRow(event, m_content);
                else entry = compactRow(event, current, m_content);
                if (!entry) continue;
                auto* indented = new QHBoxLayout();
                indented->setContentsMargins(listIndent, 0, 0, 0);
                indented->addWidget(entry);
                column->addLayout(indented);
            }
        }
    }
    layout()->addWidget(m_content);
    // Shown now, not on the next turn: a hidden child counts for nothing when
    // the transcript measures the row right after binding it.
    m_content->show();
    updateGeometry();
}

void AgentMessageRunView::changeState(const AgentMessageRunState& state)
{
    const QString id = m_value.id();
    // The order matters: build reads the state back from the table, so it must be stored first.
    // The signal goes out last, when the new content is in place to be measured.
    m_states->setState(id, state);
    build();
    Q_EMIT resized(id);
}

void AgentMessageRunView::toggleGroup()
{
    if (m_value.run.size() < 2) return;
    AgentMessageRunState next = state();
    next.groupOpen = !next.groupOpen;
    // Opening a group also opens every status reply in it, even one folded by hand before. Closing
    // leaves openRows alone, so other rows that were open are open again next time.
    if (next.groupOpen)
        for (const SessionConversationEvent& reply : agentRunStatusReplies(m_value.run)) next.openRows.insert(reply.eventID);
    changeState(next);
}

void AgentMessageRunView::tapRow(const QString& eventID)
{
    const auto event = std::find_if(m_value.run.cbegin(), m_value.run.cend(),
                                    [&eventID](const SessionConversationEvent& e) { return e.eventID == eventID; });
    // An id that is not in the current run is ignored.
    if (event == m_value.run.cend()) return;
    const std::optional<AgentMessageInfo> info = AgentMessageFold::info(*event);
    if (!info) return;
    // A message with a page link never unfolds from a tap: the fold state stays as it is, even
    // when no callback is set to open the page.
    if (info->openURL) {
        if (m_builders.openURL) m_builders.openURL(*info->openURL);
        return;
    }
    AgentMessageRunState next = state();
    // remove tells whether the id was there, so this line is the toggle: a present id is taken out
    // and an absent one is put in.
    if (!next.openRows.remove(eventID)) next.openRows.insert(eventID);
    changeState(next);
}

int AgentMessageRunView::heightForWidth(int width) const
{
    return m_content ? agentLayoutHeight(layout(), width) : 0;
}

} // namespace tolvane
