/*
 * Makes one widget per kind of transcript row and fills it from the model. A row's kind goes out
 * of `kindOf` as an integer, `create` turns that integer back into an enum and builds an unfilled
 * widget, and `bind` writes a row's values into it, again each time the widget is reused. `bind`
 * casts without a check, so a widget must only meet rows of the kind it was created for.
 * `estimateHeight` works from the model alone, before there is a widget to measure. Clicks and
 * height changes leave through the owner's signals, while links go to the context's link router.
 */
#include "TolvaneMac/transcript/ChatTranscriptRowWidgets.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/CLIBrandColor.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/views/chat/AgentMessageFullView.h"
#include "TolvaneKit/views/chat/AgentMessageRunView.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/chat/ChatActivityGroupChip.h"
#include "TolvaneKit/views/chat/ChatLoadEarlierButton.h"
#include "TolvaneMac/transcript/ChatContext.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/MacSessionConversationEventRow.h"
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

using Kind = ChatTranscriptRow::Kind;

// The size is relative to the font the label starts with: 13 points become 11.05. Callers that
// want another size, such as the empty state, scale this reduced size again.
QLabel* chatTranscriptCaption(QWidget* parent, const DynamicColor& colour, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // QLabel guesses the format by default, so a failure or notice text that holds tags would
    // otherwise be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    DesignQtPalette::followRoles(label, {{QPalette::WindowText, colour}, {QPalette::Text, colour}});
    return label;
}

/// The section above the oldest shown row.
class ChatEarlierRowWidget final : public QWidget {
public:
    // All five parts are made once and stay in the column; `bind` only shows and hides them. The
    // parts that stand alone are at least 44 high, the height `estimateHeight` gives for this row,
    // so going from button to loading to start doesn't pull the row below that height. Only a
    // failure shows two parts at once, the retry and its reason.
    ChatEarlierRowWidget(ChatTranscriptRowWidgets* owner, QWidget* parent)
        : QWidget(parent)
        , m_button(new ChatLoadEarlierButton(this))
        , m_loading(chatTranscriptCaption(this, RedesignPalette::muted, QStringLiteral("chat-earlier-loading")))
        , m_retry(new QPushButton(QStringLiteral("Couldn't load earlier messages · Retry"), this))
        , m_failure(chatTranscriptCaption(this, RedesignPalette::danger, QStringLiteral("chat-earlier-failure")))
        , m_start(chatTranscriptCaption(this, RedesignPalette::muted, QStringLiteral("chat-start-of-conversation")))
    {
        setObjectName(QStringLiteral("chat-earlier-row"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        m_loading->setText(QStringLiteral("Loading earlier…"));
        m_loading->setAlignment(Qt::AlignCenter);
        m_loading->setMinimumHeight(44);
        m_retry->setObjectName(QStringLiteral("chat-earlier-retry"));
        m_retry->setFlat(true);
        m_retry->setMinimumHeight(44);
        DesignQtPalette::followRoles(m_retry, {{QPalette::ButtonText, RedesignPalette::danger}});
        m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_failure->setAlignment(Qt::AlignCenter);
        m_start->setText(QStringLiteral("Start of conversation"));
        m_start->setAlignment(Qt::AlignCenter);
        m_start->setMinimumHeight(44);
        for (QWidget* w : {static_cast<QWidget*>(m_button), static_cast<QWidget*>(m_loading),
                           static_cast<QWidget*>(m_retry), static_cast<QWidget*>(m_failure),
                           static_cast<QWidget*>(m_start)})
            column->addWidget(w);
        // Both buttons raise the same signal, so a listener can't tell a first request from a
        // retry.
        connect(m_button, &QPushButton::clicked, owner, &ChatTranscriptRowWidgets::loadEarlierRequested);
        connect(m_retry, &QPushButton::clicked, owner, &ChatTranscriptRowWidgets::loadEarlierRequested);
    }
    // The states exclude each other, with a failure first: while one is set, the retry and its
    // text stay even if `loading` is true. Without a failure, `more` chooses between the button or
    // the loading line and the start line. For example, more and loading both true show only
    // "Loading earlier…", and with every field false nothing is visible.
    void bind(const ChatTranscriptRow::Earlier& earlier)
    {
        const bool failed = earlier.failure.has_value();
        m_retry->setVisible(failed);
        m_failure->setVisible(failed);
        // The text is written without a failure too, so a reused widget doesn't keep an old
        // reason.
        m_failure->setText(earlier.failure.value_or(QString()));
        m_loading->setVisible(!failed && earlier.more && earlier.loading);
        m_button->setVisible(!failed && earlier.more && !earlier.loading);
        m_start->setVisible(!failed && !earlier.more && earlier.atStart);
    }

private:
    ChatLoadEarlierButton* m_button;
    QLabel* m_loading;
    QPushButton* m_retry;
    QLabel* m_failure;
    QLabel* m_start;
};

/// One caption line: the history notice, a jump failure, the empty state or a group.
class ChatCaptionRowWidget final : public QWidget {
public:
    // Colour, margins, object name and font are settled here from the kind and `bind` changes only
    // the text, so a caption can't be reused for a row of another kind.
    ChatCaptionRowWidget(Kind kind, QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kind == Kind::empty ? 0 : 8, kind == Kind::empty ? 40 : 2, 8, 2);
        if (kind == Kind::askRecord) column->setContentsMargins(12, 0, 12, 0);
        const DynamicColor& colour = kind == Kind::anchorError ? RedesignPalette::danger : RedesignPalette::muted;
        QString name = QStringLiteral("chat-history-notice");
        if (kind == Kind::anchorError) name = QStringLiteral("chat-anchor-error");
        if (kind == Kind::empty) name = QStringLiteral("chat-empty-state");
        if (kind == Kind::group) name = QStringLiteral("chat-activity-group");
        if (kind == Kind::askRecord) name = QStringLiteral("ask-card-record");
        m_label = chatTranscriptCaption(this, colour, name);
        // A finished ask card's record: one line, cut at the end.
        if (kind == Kind::askRecord) m_label->setWordWrap(false);
        if (kind == Kind::empty) {
            m_label->setAlignment(Qt::AlignCenter);
            QFont f = m_label->font();
            // This multiplies the caption's 0.85, so the empty state ends up about 1.1 times the
            // original font size (0.85 × 1.3 = 1.105).
            f.setPointSizeF(f.pointSizeF() * 1.3);
            f.setWeight(QFont::DemiBold);
            m_label->setFont(f);
        }
        column->addWidget(m_label);
    }
    void bind(const QString& text) { m_label->setText(text); }

private:
    QLabel* m_label;
};

/// The sidebar's badge of a CLI, at the side the agent views ask for.
QWidget* chatTranscriptCLIBadge(const QString& cli, double size)
{
    const CLIKind kind(cli);
    // Made without a parent here, so whoever calls the builder has to take ownership.
    return new CLIIconBadge(kind, size, CLIBrandColor::fromCatalogueColor(kind.brandHex()));
}

/// An agent run or an agent message in full, inset like the transcript's bubbles.
template <typename View>
class ChatAgentRowWidget final : public QWidget {
public:
    // The arguments go to the view's constructor ahead of the parent, so a `View` must take its
    // parent last. An agent run passes its context object this way; a full message passes nothing.
    template <typename... Args>
    explicit ChatAgentRowWidget(QWidget* parent, Args&&... args)
        : QWidget(parent)
        , m_view(new View(std::forward<Args>(args)..., this))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(horizontalInset, 2, horizontalInset, 2);
        column->addWidget(m_view);
    }
    // `bind` reaches the view through this, as the wrapper itself holds only the insets.
    View* view() const { return m_view; }
    /// Only while something in it wraps (what its layout answers, which is
    /// what an enclosing layout asks); `heightForWidth` answers in any case.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return agentLayoutHeight(layout(), width); }

    static constexpr int horizontalInset = 16;

private:
    View* m_view;
};
using ChatAgentRunRowWidget = ChatAgentRowWidget<AgentMessageRunView>;
using ChatAgentFullRowWidget = ChatAgentRowWidget<AgentMessageFullView>;

} // namespace

// The model and the actions are plain pointers that aren't owned, so they must outlive this
// object. The context is shared, and the closures handed to the views keep it alive by themselves.
ChatTranscriptRowWidgets::ChatTranscriptRowWidgets(const ChatTranscriptModel* model,
                                                   std::shared_ptr<const ChatContext> context,
                                                   MacSessionConversationRowActions* actions, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_context(std::move(context))
    , m_actions(actions)
{
}

int ChatTranscriptRowWidgets::kindOf(const QModelIndex& index) const
{
    return int(m_model->row(index.row()).kind);
}

// Connections are made here rather than in `bind`, because `bind` runs again on every reuse and
// would add one more connection each time, so that a single resize would be reported several
// times.
QWidget* ChatTranscriptRowWidgets::create(int kind, QWidget* parent)
{
    switch (Kind(kind)) {
    case Kind::earlier: return new ChatEarlierRowWidget(this, parent);
    case Kind::event: return new MacSessionConversationEventRow(m_context, m_actions, parent);
    case Kind::agentRun: {
        auto* row = new ChatAgentRunRowWidget(parent, m_context->agentRuns);
        connect(row->view(), &AgentMessageRunView::resized, this, &ChatTranscriptRowWidgets::rowResized);
        return row;
    }
    case Kind::agentFull: return new ChatAgentFullRowWidget(parent);
    case Kind::group: {
        auto* chip = new ChatActivityGroupChip(m_context->chips, m_context->clock, m_context->gate, parent);
        connect(chip, &ChatActivityGroupChip::resized, this, &ChatTranscriptRowWidgets::rowResized);
        // The chip is also the connection's context object, so the closure is dropped with the
        // chip and the captured pointer is never used after it is gone.
        connect(chip, &ChatActivityGroupChip::openFullText, chip, [chip](const QString& title, const QString& text) {
            // The step's whole text, read-only and selectable.
            auto* sheet = new QDialog(chip->window());
            sheet->setObjectName(QStringLiteral("chat-activity-full-text"));
            sheet->setWindowTitle(title);
            // The sheet's parent is the window, not the chip, so it stays open if the chip is
            // deleted. It also means that a closed sheet would stay in memory until the window
            // goes, were it not deleted on close.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            auto* column = new QVBoxLayout(sheet);
            auto* body = new QPlainTextEdit(sheet);
            body->setReadOnly(true);
            body->setPlainText(text);
            column->addWidget(body);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
            // The Close button has the reject role, so it arrives as `rejected`; closing the
            // dialog then sets off the deletion.
            connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::close);
            column->addWidget(buttons);
            sheet->resize(640, 480);
            // `open` is modal to the window and returns at once, so no nested event loop runs
            // inside the chip's signal.
            sheet->open();
        });
        return chip;
    }
    // The history notice, the jump failure, the empty state and ask records share the caption
    // widget; `bind` has the matching default.
    default: return new ChatCaptionRowWidget(Kind(kind), parent);
    }
}

// Each case relies on the value that belongs to its kind being set, as `row`, `group` and
// `agentRun` are dereferenced unchecked. `buildRows` sets them together with the kind, and a new
// place that makes rows must do the same.
void ChatTranscriptRowWidgets::bind(QWidget* widget, const QModelIndex& index)
{
    const ChatTranscriptRow& row = m_model->row(index.row());
    switch (row.kind) {
    case Kind::earlier: static_cast<ChatEarlierRowWidget*>(widget)->bind(row.earlier); break;
    case Kind::event: static_cast<MacSessionConversationEventRow*>(widget)->setRow(*row.row); break;
    case Kind::group: static_cast<ChatActivityGroupChip*>(widget)->setGroup(*row.group); break;
    case Kind::agentRun: {
        // The closures below may be called long after this method returns, when the model may have
        // replaced its rows. They therefore capture copies of the context pointer and the steps,
        // never the `row` reference.
        AgentMessageRunView::Builders builders;
        builders.badge = chatTranscriptCLIBadge;
        builders.openURL = openURL();
        // A step opened inside the run: the plain row of that event.
        builders.fullEventRow = [context = m_context, actions = m_actions,
                                 steps = row.runSteps](const SessionConversationEvent& event) -> QWidget* {
            for (const MacSessionConversationRow& step : steps) {
                if (step.event.eventID != event.eventID) continue;
                // Made without a parent, so the run view that asked must adopt it. An event that
                // isn't among the run's steps gives null instead.
                auto* widget = new MacSessionConversationEventRow(context, actions);
                widget->setRow(step);
                return widget;
            }
            return nullptr;
        };
        static_cast<ChatAgentRunRowWidget*>(widget)->view()->setRun(row.agentRun->run, row.agentRun->rowContextKey,
                                                                     std::move(builders));
        break;
    }
    case Kind::agentFull:
        static_cast<ChatAgentFullRowWidget*>(widget)->view()->setEvent(row.row->event, chatTranscriptCLIBadge,
                                                                        openURL());
        break;
    default: static_cast<ChatCaptionRowWidget*>(widget)->bind(row.text); break;
    }
}

// The closure holds the context and not `this`, so a view may keep it longer than this object
// lives. Without a link router a click does nothing.
std::function<void(const QUrl&)> ChatTranscriptRowWidgets::openURL() const
{
    // Page links go through the window's link router: pages and web links
    // open in the window's sheets, the app's own links route inside,
    // anything else is refused.
    return [context = m_context](const QUrl& url) {
        if (context->linkRouter) context->linkRouter->follow(url);
    };
}

// These are guesses from text length and fixed sizes, with no font measured. A line break adds a
// line, and so does each full `perLine` of characters in the whole text.
int ChatTranscriptRowWidgets::estimateHeight(const QModelIndex& index, int width) const
{
    const ChatTranscriptRow& row = m_model->row(index.row());
    switch (row.kind) {
    case Kind::earlier: return 44;
    // Counts the closed chip only; an opened one reports its new height through `rowResized`.
    case Kind::group: return ChatActivityGroupChip::topPadding + ChatActivityGroupChip::headerHeight;
    // The 4 are the 2 above and 2 below that `ChatAgentRowWidget` puts around its view.
    case Kind::agentRun: return AgentMessageRunView::headerMinimumHeight + 4;
    case Kind::agentFull: {
        const QString text = row.row->event.content.value_or(QString());
        // At width 680 a line takes (680 - 80) / 6 = 100 characters. A text of 250 characters with
        // two line breaks then counts 2 + 2 + 1 = 5 lines, or 70 points of text.
        const int perLine = std::max(20, (width - 80) / 6);
        const int lines = int(text.count(QLatin1Char('\n'))) + int(text.size() / perLine) + 1;
        return AgentSenderLine::minimumLineHeight + 6 + std::min(lines, 400) * 14;
    }
    case Kind::empty: return 80;
    case Kind::event: {
        // About 7 points per character of a line, 20 per line, plus the bubble's chrome.
        const QString text = row.row->event.content.value_or(QString());
        // At width 820 a line takes 100 characters, so 250 characters with one break count 1 + 2 +
        // 1 = 4 lines: 44 + 80 = 124, or 142 with a delivery mark. The floor of 20 keeps the
        // divisor positive when the width is still zero or very small, and the cap of 400 lines
        // keeps one huge message from estimating more than 8062.
        const int perLine = std::max(20, (width - 120) / 7);
        const int lines = int(text.count(QLatin1Char('\n'))) + int(text.size() / perLine) + 1;
        return 44 + std::min(lines, 400) * 20 + (row.row->deliveryMark ? 18 : 0);
    }
    default: return 22;
    }
}

// Takes a widget of any kind, hence the checked cast: anything but an event row is left as it is.
void ChatTranscriptRowWidgets::setHighlighted(QWidget* widget, bool highlighted)
{
    if (auto* row = qobject_cast<MacSessionConversationEventRow*>(widget)) row->setHighlighted(highlighted);
}

} // namespace tolvane
