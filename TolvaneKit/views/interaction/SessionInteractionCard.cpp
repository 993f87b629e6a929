/*
 * Draws a session's prompt as a card and turns the user's input into `answered` signals. build()
 * makes the whole content from the prompt: captions, heading, details, answer controls and the
 * bottom row. A changed prompt or height cap rebuilds it, while a change of the enabled or sending
 * state only goes through applyState(). What the user has picked, typed or expanded is kept in
 * members outside the content, so that a rebuild can put it back. fitContext() then matches the
 * context's code lines to the height cap.
 */
#include "TolvaneKit/views/interaction/SessionInteractionCard.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"
#include "TolvaneKit/views/interaction/SessionInteractionContextView.h"
#include "TolvaneKit/views/interaction/SessionInteractionOptionRow.h"
#include "TolvaneKit/views/interaction/SessionInteractionTextAnswer.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* interactionCardCaption(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps any markup in a caption literal: "<b>" is shown as those three characters.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignFont::caption2());
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(parent));
    label->setPalette(muted);
    return label;
}

TNPillButton* interactionCardPill(TNPillButton::Kind kind, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new TNPillButton(kind, text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

// Wraps the details so that they take at most `maxHeight` and scroll beyond it. The content
// follows the viewport's width, so its text wraps and needs no horizontal bar. The scroll area
// takes ownership of `content`.
QScrollArea* interactionCardScroll(QWidget* content, int maxHeight, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("session-interaction-details-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    // Has to come after setWidget(), which turns the content's background filling on. With both
    // fills off, the card's background shows through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setMaximumHeight(maxHeight);
    return scroll;
}

} // namespace

SessionInteractionCard::SessionInteractionCard(SessionInteraction prompt, bool enabled, bool sending,
                                               bool offersTerminal, std::optional<int> detailsMaxHeight,
                                               QWidget* parent)
    : QWidget(parent)
    , m_prompt(std::move(prompt))
    , m_enabled(enabled)
    , m_sending(sending)
    , m_offersTerminal(offersTerminal)
    , m_detailsMaxHeight(detailsMaxHeight)
{
    setObjectName(QStringLiteral("session-interaction-card"));
    setAccessibleName(QStringLiteral("Prompt from the session"));
    // This outer layout lasts as long as the card; build() only replaces the single content widget
    // inside it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    build();
}

// Decides by keywords in the title and prompt, ignoring case, whether a text prompt asks for a
// callback address. The two are joined with a space, so a phrase may span them: the title
// "Redirect" with the prompt "URL needed" gives "redirect url needed", which matches. The result
// selects the field's name and placeholder and whether its input is masked.
bool SessionInteractionCard::isCallbackPrompt(const SessionInteraction& prompt)
{
    const QString joined = (prompt.title + QLatin1Char(' ') + prompt.prompt).toLower();
    return joined.contains(QLatin1String("callback")) || joined.contains(QLatin1String("redirect url")) ||
           joined.contains(QLatin1String("redirect link"));
}

void SessionInteractionCard::setPrompt(const SessionInteraction& prompt)
{
    // An equal prompt leaves the widgets alone, so repeated updates don't cost the user the focus
    // or the cursor position.
    if (prompt == m_prompt) return;
    // Picks belong to one prompt id. An update under the same id keeps them, and
    // buildAnswerBlock() marks the rows again from them.
    if (prompt.id != m_prompt.id) m_picked.clear();
    m_prompt = prompt;
    build();
}

// Switches the existing controls without a rebuild, so the field keeps its cursor and selection
// while the state changes.
void SessionInteractionCard::setState(bool enabled, bool sending)
{
    if (enabled == m_enabled && sending == m_sending) return;
    m_enabled = enabled;
    m_sending = sending;
    applyState();
}

void SessionInteractionCard::setDetailsMaxHeight(std::optional<int> height)
{
    if (height == m_detailsMaxHeight) return;
    m_detailsMaxHeight = height;
    // The cap decides whether a scroll area exists around the details at all, so a new value means
    // new widgets, not just a new size.
    build();
}

void SessionInteractionCard::setText(const QString& text)
{
    // Stored first because applyState() reads m_text to decide on "Submit", and because a later
    // build() fills the new field from it.
    m_text = text;
    // QLineEdit::setText() moves the cursor to the end even for the same text. Skipping equal text
    // keeps the cursor in place when an owner passes back what was just typed.
    if (m_field && m_field->text() != text) m_field->setText(text);
    if (m_ownAnswer) m_ownAnswer->setText(text);
    applyState();
}

void SessionInteractionCard::build()
{
    ++m_builds;
    // Deletes the rows, buttons and fields along with their parent. The pointers to them are
    // cleared next, since which of them get made again depends on the new prompt and applyState()
    // tests them for null.
    delete m_content;
    m_rows.clear();
    m_confirm = m_submit = m_cancel = m_openTerminal = nullptr;
    m_field = nullptr;
    m_ownAnswer = nullptr;
    m_context = nullptr;
    m_openFull = nullptr;
    m_detail = nullptr;
    m_detailsBox = nullptr;

    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (const auto caption = m_prompt.sourceCaption())
        column->addWidget(interactionCardCaption(*caption, QStringLiteral("session-interaction-source"), m_content));
    if (const auto caption = m_prompt.progressCaption())
        column->addWidget(interactionCardCaption(*caption, QStringLiteral("session-interaction-progress"), m_content));
    auto* headingRow = new QHBoxLayout();
    headingRow->setSpacing(8);
    auto* hand = new QLabel(m_content);
    hand->setObjectName(QStringLiteral("session-interaction-heading-symbol"));
    hand->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("hand.raised"), 36,
                                                               RedesignPalette::text.resolve(this)))
                        .scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    headingRow->addWidget(hand, 0, Qt::AlignTop);
    m_heading = new QLabel(m_prompt.heading(), m_content);
    m_heading->setObjectName(QStringLiteral("session-interaction-heading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    m_heading->setFont(DesignFont::system(16.5, QFont::DemiBold));
    // Room for two lines at most; with a line spacing of 22 the limit is 2 * 22 + 2 = 46 pixels,
    // and a longer heading is cut off.
    m_heading->setMaximumHeight(2 * m_heading->fontMetrics().lineSpacing() + 2);
    headingRow->addWidget(m_heading, 1);
    column->addLayout(headingRow);
    if (QWidget* details = buildDetails()) column->addWidget(details);
    column->addWidget(buildAnswerBlock());

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(8);
    if (m_prompt.canCancel) {
        m_cancel = interactionCardPill(TNPillButton::Kind::secondary, QStringLiteral("Cancel"),
                                       QStringLiteral("session-interaction-cancel"), m_content);
        connect(m_cancel, &QAbstractButton::clicked, this,
                [this] { Q_EMIT answered(SessionInteractionAnswer{QStringLiteral("cancel"), {}, {}}); });
        bottom->addWidget(m_cancel);
    }
    m_spinner = new ActivitySpinner(m_content, 14);
    m_spinner->setObjectName(QStringLiteral("session-interaction-sending"));
    bottom->addWidget(m_spinner);
    bottom->addStretch(1);
    column->addLayout(bottom);
    m_column->addWidget(m_content);
    // On a rebuild the card may already be visible, and a child made after that stays hidden until
    // it is shown itself.
    m_content->show();
    // Both calls need the finished widgets: the first sets what is enabled and whether the spinner
    // shows, the second measures the context.
    applyState();
    fitContext();
}

// Returns the part between heading and answer, or null when the prompt has neither context nor
// detail text, in which case build() adds nothing. With context, a height cap applies to the
// context alone and the detail text sits below the scroll area. Without it, the whole disclosure
// goes inside the scroll area.
QWidget* SessionInteractionCard::buildDetails()
{
    const QString detail = m_prompt.detailText();
    if (m_prompt.hasContext()) {
        auto* block = new QWidget(m_content);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        m_context = new SessionInteractionContextView(*m_prompt.context, !m_detailsMaxHeight, 6, m_commandOpen, block);
        connect(m_context, &SessionInteractionContextView::expandedChanged, this, [this](bool open) {
            // Remembered in the card so that the next build() hands the same open state to the new
            // context view.
            m_commandOpen = open;
            fitContext();
        });
        if (m_detailsMaxHeight) {
            m_detailsBox = interactionCardScroll(m_context, *m_detailsMaxHeight, block);
            column->addWidget(m_detailsBox);
        } else {
            column->addWidget(m_context);
        }
        if (!detail.isEmpty()) {
            m_detail = new QLabel(detail, block);
            m_detail->setObjectName(QStringLiteral("session-interaction-detail"));
            m_detail->setTextFormat(Qt::PlainText);
            m_detail->setWordWrap(true);
            m_detail->setFont(DesignFont::system(12, QFont::Medium));
            column->addWidget(m_detail);
        }
        return block;
    }
    if (detail.isEmpty()) return nullptr;
    // The prompt disclosure: the text, and "Open full prompt" once opened.
    auto* disclosure = new QWidget(m_content);
    disclosure->setObjectName(QStringLiteral("session-interaction-prompt-disclosure"));
    auto* column = new QVBoxLayout(disclosure);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(4);
    auto* arrow = new QToolButton(disclosure);
    arrow->setObjectName(QStringLiteral("session-interaction-prompt-toggle"));
    arrow->setAccessibleName(QStringLiteral("Show the prompt"));
    arrow->setArrowType(Qt::RightArrow);
    arrow->setAutoRaise(true);
    arrow->setCheckable(true);
    header->addWidget(arrow, 0, Qt::AlignTop);
    // Only web addresses become links; everything else stays plain text.
    m_detail = new QLabel(SessionInteraction::linkedHtml(detail), disclosure);
    m_detail->setObjectName(QStringLiteral("session-interaction-detail"));
    m_detail->setTextFormat(Qt::RichText);
    // With this off, the label emits linkActivated instead of opening the address itself, which
    // leaves the handler below to decide.
    m_detail->setOpenExternalLinks(false);
    m_detail->setWordWrap(true);
    m_detail->setFont(DesignFont::system(11));
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                      Qt::LinksAccessibleByKeyboard);
    connect(m_detail, &QLabel::linkActivated, this, [this](const QString& link) {
        const QUrl url(link);
        const QString scheme = url.scheme().toLower();
        // Passes on web addresses only; a "mailto:" or "file:" link does nothing.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) Q_EMIT linkActivated(url);
    });
    header->addWidget(m_detail, 1);
    column->addLayout(header);
    m_openFull = new QPushButton(QStringLiteral("Open full prompt"), disclosure);
    m_openFull->setObjectName(QStringLiteral("session-interaction-open-full-prompt"));
    m_openFull->setAccessibleName(QStringLiteral("Open full prompt"));
    m_openFull->setFont(DesignFont::system(11, QFont::DemiBold));
    m_openFull->setFlat(true);
    // An explicit hide() keeps the button hidden when its parent is shown; otherwise it would
    // appear before the arrow is toggled.
    m_openFull->hide();
    column->addWidget(m_openFull, 0, Qt::AlignLeft);
    connect(arrow, &QToolButton::toggled, this, [this, arrow](bool open) {
        arrow->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_openFull->setVisible(open);
    });
    connect(m_openFull, &QPushButton::clicked, this,
            [this] { MessageTextSelectionSheet::present(m_prompt.prompt, this); });
    if (!m_detailsMaxHeight) return disclosure;
    m_detailsBox = interactionCardScroll(disclosure, *m_detailsMaxHeight, m_content);
    return m_detailsBox;
}

// Picks the controls by the prompt's kind: option rows for "choice" and "confirm", a field with
// "Submit" for "text", and a notice pointing to the terminal for anything else, unknown kinds
// included.
QWidget* SessionInteractionCard::buildAnswerBlock()
{
    auto* block = new QWidget(m_content);
    block->setObjectName(QStringLiteral("session-interaction-answer"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QString& kind = m_prompt.kind;
    if (kind == QLatin1String("choice") || kind == QLatin1String("confirm")) {
        const bool multi = m_prompt.isMultiSelect();
        for (const SessionInteraction::Option& option : m_prompt.options) {
            auto* row = new SessionInteractionOptionRow(option, multi, multi && m_picked.contains(option.id), true, block);
            // Copied because `option` refers into m_prompt, which setPrompt() replaces.
            const QString id = option.id;
            connect(row, &SessionInteractionOptionRow::tapped, this, [this, id, multi] {
                // With several choices allowed, a tap only changes the picks and "Confirm" sends
                // them; with a single choice the tap is the answer.
                if (multi) toggle(id);
                else Q_EMIT answered(SessionInteractionAnswer{QStringLiteral("select"), id, {}});
            });
            m_rows.append(row);
            column->addWidget(row);
        }
        if (multi) {
            m_confirm = interactionCardPill(TNPillButton::Kind::primary, QStringLiteral("Confirm"),
                                            QStringLiteral("session-interaction-confirm"), block);
            connect(m_confirm, &QAbstractButton::clicked, this, [this] {
                QStringList ids;
                // Walks the options rather than the set, which has no order. With options a, b, c
                // and the picks made as c, then a, the answer lists a, c.
                for (const SessionInteraction::Option& option : m_prompt.options)
                    if (m_picked.contains(option.id)) ids.append(option.id);
                Q_EMIT answered(SessionInteractionAnswer{QStringLiteral("select"), {}, ids});
            });
            column->addWidget(m_confirm, 0, Qt::AlignLeft);
        }
        if (m_prompt.allowsText()) {
            m_ownAnswer = new SessionInteractionTextAnswer(true, block);
            m_ownAnswer->setText(m_text);
            connect(m_ownAnswer, &SessionInteractionTextAnswer::textEdited, this, [this](const QString& text) {
                m_text = text;
                Q_EMIT textEdited(text);
            });
            connect(m_ownAnswer, &SessionInteractionTextAnswer::sendRequested, this,
                    [this] { Q_EMIT answered(SessionInteractionAnswer{QStringLiteral("submit"), {}, {}}); });
            column->addWidget(m_ownAnswer);
        }
        return block;
    }
    if (kind == QLatin1String("text")) {
        m_field = new QLineEdit(block);
        if (isCallbackPrompt(m_prompt)) {
            m_field->setObjectName(QStringLiteral("session-interaction-callback-field"));
            m_field->setPlaceholderText(QStringLiteral("Paste the complete callback URL"));
        } else {
            m_field->setObjectName(QStringLiteral("session-interaction-code-field"));
            m_field->setPlaceholderText(QStringLiteral("Enter the requested code or text"));
            // Codes may be secret, so they are masked; a callback address stays readable above so
            // that the user can check the paste.
            m_field->setEchoMode(QLineEdit::Password);
        }
        m_field->setAccessibleName(m_field->placeholderText());
        m_field->setText(m_text);
        // textEdited fires for the user's edits only, not for setText(), so text set by the owner
        // isn't reported back to it. applyState() runs on each edit to turn "Submit" on or off.
        connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_text = text;
            applyState();
            Q_EMIT textEdited(text);
        });
        column->addWidget(m_field);
        m_submit = interactionCardPill(TNPillButton::Kind::primary, QStringLiteral("Submit"),
                                       QStringLiteral("session-interaction-submit"), block);
        connect(m_submit, &QAbstractButton::clicked, this,
                [this] { Q_EMIT answered(SessionInteractionAnswer{QStringLiteral("submit"), {}, {}}); });
        column->addWidget(m_submit, 0, Qt::AlignLeft);
        return block;
    }
    auto* notice = new QLabel(QStringLiteral("Input is needed in the terminal. This prompt can't be answered from Chat yet."),
                              block);
    notice->setObjectName(QStringLiteral("session-interaction-terminal-notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setFont(DesignFont::system(11));
    column->addWidget(notice);
    // Made only when the owner offers a terminal. applyState() doesn't touch this button, so it
    // stays usable while the answer controls are off.
    if (m_offersTerminal) {
        m_openTerminal = interactionCardPill(TNPillButton::Kind::secondary, QStringLiteral("Open terminal"),
                                             QStringLiteral("interaction.openTerminal"), block);
        connect(m_openTerminal, &QAbstractButton::clicked, this, &SessionInteractionCard::openTerminalRequested);
        column->addWidget(m_openTerminal, 0, Qt::AlignLeft);
    }
    return block;
}

void SessionInteractionCard::toggle(const QString& optionId)
{
    // remove() reports whether the id was in the set, so an id that was absent is inserted: a
    // first tap picks, a second one unpicks.
    if (!m_picked.remove(optionId)) m_picked.insert(optionId);
    for (SessionInteractionOptionRow* row : m_rows) row->setSelected(m_picked.contains(row->option().id));
    applyState();
}

// Brings the controls in line with answerable(), the picks, the text and the sending flag. Each
// pointer is tested because a prompt's kind and options decide which controls exist.
void SessionInteractionCard::applyState()
{
    const bool can = answerable();
    for (SessionInteractionOptionRow* row : m_rows) row->setEnabled(can);
    if (m_confirm) m_confirm->setEnabled(can && !m_picked.isEmpty());
    if (m_ownAnswer) m_ownAnswer->setAnswerEnabled(can);
    if (m_field) m_field->setEnabled(can);
    // A text of blanks counts: only the empty text keeps "Submit" off.
    if (m_submit) m_submit->setEnabled(can && !m_text.isEmpty());
    if (m_cancel) m_cancel->setEnabled(can);
    if (m_spinner) m_spinner->setVisible(m_sending);
}

void SessionInteractionCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width decides how the context wraps and so how tall it is, which makes the choice of
    // code lines due again after a resize.
    fitContext();
}

// Chooses how many code lines the context shows under a height cap; without a cap it keeps what it
// was built with. It tries 6, 3 and 2 lines and takes the first that fits. With a cap of 120 and
// heights of 160 and 118 for 6 and 3 lines, it takes 3.
void SessionInteractionCard::fitContext()
{
    if (!m_context || !m_detailsMaxHeight) return;
    // An opened command gets 6 lines whatever the cap; what doesn't fit is reached by scrolling.
    if (m_commandOpen) {
        m_context->setCodeLines(6);
        return;
    }
    const int available = std::max(1, width());
    for (int lines : {6, 3, 2})
        if (m_context->heightFor(available, lines) <= *m_detailsMaxHeight || lines == 2) {
            m_context->setCodeLines(lines);
            return;
        }
}

} // namespace tolvane
