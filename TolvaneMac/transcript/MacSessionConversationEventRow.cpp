/*
 * Turns one conversation event into widgets: recorded terminal output, a held draft card, a status
 * chip or a message bubble. setRow is the way in: it compares the new row with the stored one,
 * patches the present content where it can, and otherwise stores the row and has build pick a form
 * and replace the content. The builders read the stored row and form, so both must be set before
 * they run. Clicks go to the row actions and services come from the shared context; either may be
 * null, and the controls or callbacks that need it are then left out.
 */
#include "TolvaneMac/transcript/MacSessionConversationEventRow.h"

#include "TolvaneKit/views/pages/PageLinkCard.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/chat/ChatReplyQuote.h"
#include "TolvaneKit/models/chat/ChatRowLabel.h"
#include "TolvaneKit/models/chat/SessionAnswerAnchorLookup.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/chat/SessionSendAgain.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/views/chat/ChatMessageActions.h"
#include "TolvaneKit/views/chat/ClearedInputNote.h"
#include "TolvaneKit/views/chat/HeldDraftCard.h"
#include "TolvaneKit/views/chat/HeldMessageActions.h"
#include "TolvaneKit/views/chat/RecordedTerminalOutput.h"
#include "TolvaneKit/views/chat/SendAgainButton.h"
#include "TolvaneKit/views/chat/SessionAnswerAnchorChip.h"
#include "TolvaneKit/views/chat/SessionDeliveryMarkView.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneMac/transcript/ChatContext.h"
#include "TolvaneMac/transcript/MacSessionConversationRowActions.h"
#include "TolvaneMac/transcript/MacRowCaption.h"
#include "TolvaneMac/transcript/MacRowSurface.h"
#include "TolvaneMac/transcript/MacRowSymbol.h"
#include "TolvaneMac/transcript/MacSessionReadableContent.h"
#include "TolvaneMac/transcript/ProviderSignInSlot.h"
#include "TolvaneMac/transcript/OwnerAttachmentGrid.h"
#include "TolvaneMac/transcript/SessionAttachmentQuickPreview.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/views/attachments/SessionAttachmentFileAction.h"

#include <QtCore/QPointer>
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

using Role = SessionConversationEventRole;

// The size is a factor of the label's current font, so a 20 point font gives 17 points at the
// default 0.85. A caller that later turns on wrapping or text selection makes the caption fall
// back to the label's own drawing.
QLabel* caption(const QString& text, const DynamicColor& colour, QWidget* parent, double scale = 0.85,
                QFont::Weight weight = QFont::Normal)
{
    auto* label = new MacRowCaption(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setWeight(weight);
    label->setFont(f);
    DesignQtPalette::followRoles(label, {{QPalette::WindowText, colour}, {QPalette::Text, colour}});
    return label;
}

} // namespace

MacSessionConversationEventRow::MacSessionConversationEventRow(std::shared_ptr<const ChatContext> context,
                                                               MacSessionConversationRowActions* actions,
                                                               QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_actions(actions)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The row's height depends on its width, and a layout asks heightForWidth only of widgets
    // whose policy says so.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The order of the tests decides the form. An observed fallback becomes recorded output whatever
// its role. A system event becomes a held card only with both a held draft and a client event ID,
// so a receipt that has the draft but no ID goes on to the chip tests. There, a receipt that isn't
// an alert gets the compact chip, and other system events the full one. Roles other than system
// and user end up as a CLI bubble.
MacSessionConversationEventRow::Form MacSessionConversationEventRow::formOf(const MacSessionConversationRow& row)
{
    const SessionConversationEventPresentation presentation = SessionConversationDisplay::presentation(row.event);
    if (SessionConversationDisplay::isObservedFallback(presentation)) return Form::recordedOutput;
    if (presentation.role == Role::system) {
        if (row.event.receipt && row.event.receipt->heldDraft() && row.heldClientEventID) return Form::heldCard;
        const bool isError = row.event.type == QLatin1String("error");
        const bool isReceipt = row.event.type == QLatin1String("input.receipt");
        if (isReceipt && !isError && !SessionSendAgain::isAlert(row.event)) return Form::compactChip;
        return Form::chip;
    }
    return presentation.role == Role::user ? Form::ownerBubble : Form::cliBubble;
}

// Tries the cheapest change first: an equal row does nothing, a change of undo alone stores the
// row, an arriving answer swaps one layout item, and the rest rebuilds. Both shortcuts copy the
// new row, put the old value back into the fields allowed to differ and compare the copy with the
// stored row. A difference in any other field, such as a new delivery mark arriving with the
// answer, therefore still leads to a rebuild.
void MacSessionConversationEventRow::setRow(const MacSessionConversationRow& row)
{
    if (m_row && *m_row == row) return;
    if (m_row && m_content && m_row->canUndoSend != row.canUndoSend) {
        // Whether the newest owner message can be undone draws nothing in the
        // row (every owner message that arrives moves it): a change of that
        // alone keeps the built content and takes the new value.
        MacSessionConversationRow same = row;
        same.canUndoSend = m_row->canUndoSend;
        if (same == *m_row) {
            m_row = row;
            return;
        }
    }
    if (m_row && m_content && m_answerSpacer && !m_row->answerAnchorID && row.answerAnchorID) {
        // The answer to this question arrived: its chip takes the place kept
        // for it, the rest of the built content stays. A question is answered
        // when the next one arrives, which also takes undo send off it (that
        // draws nothing).
        MacSessionConversationRow same = row;
        same.answerAnchorID.reset();
        // Undo may go from true to false together with the answer. A change from false to true is
        // not evened out here, so it makes the comparison fail and the row is rebuilt.
        if (!row.canUndoSend) same.canUndoSend = m_row->canUndoSend;
        if (same == *m_row) {
            // Stored before the chip is made, because makeAnswerChip reads the answer's ID from
            // m_row.
            m_row = row;
            // The position is looked up now rather than remembered from the build. If the spacer
            // is no longer in the layout, the code falls through to a full build.
            const int at = m_answerSpacer->layout->indexOf(m_answerSpacer->spacer);
            if (at >= 0) {
                QBoxLayout* bubble = m_answerSpacer->layout;
                // takeAt hands the item over to the caller, so it has to be deleted here. The
                // layout pointer was copied out beforehand because the next line clears the struct
                // that held it.
                delete bubble->takeAt(at);
                m_answerSpacer.reset();
                QWidget* chip = makeAnswerChip(bubble->parentWidget());
                bubble->insertWidget(at, chip, 0, Qt::AlignLeft);
                // Shown now, not on the next turn of the event loop: the
                // transcript measures the row right after this.
                if (isVisible()) chip->show();
                updateGeometry();
                return;
            }
        }
    }
    m_row = row;
    build();
}

// The highlight is paint only: it needs no rebuild and leaves the row's height as it was.
void MacSessionConversationEventRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    update();
}

// The zero margins set in the constructor make the layout's height the height of the content
// itself.
int MacSessionConversationEventRow::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : 0;
}

// Drawn by the row itself and therefore behind its child widgets, as a wash of the accent colour
// at 18 percent.
void MacSessionConversationEventRow::paintEvent(QPaintEvent*)
{
    if (!m_highlighted) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor wash = RedesignPalette::accent.resolve(this);
    wash.setAlphaF(0.18f);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

// Replaces the whole content from m_row, which must be set. The old content is detached first and
// the new one is added, shown if the row is visible, and announced with updateGeometry, so that a
// measurement right after the call sees the new height.
void MacSessionConversationEventRow::build()
{
    ++m_builds;
    if (m_content) {
        // Out of the row at once (a click inside it may still be on the stack).
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
        m_content = nullptr;
    }
    // The remembered spacer belongs to the bubble just taken out. Keeping it would let a later
    // setRow look into a layout that has been deleted; buildBubble sets it anew if the new content
    // has an open question.
    m_answerSpacer.reset();
    const MacSessionConversationRow& row = *m_row;
    setObjectName(QStringLiteral("chat-row-") + row.event.eventID);
    // Set before the builders run, since buildChip tells its three forms apart by m_form.
    m_form = formOf(row);
    switch (m_form) {
    case Form::recordedOutput: {
        auto* output = new RecordedTerminalOutput(this);
        output->setEvent(row.event);
        if (m_context && m_context->linkRouter)
            connect(output, &RecordedTerminalOutput::linkActivated, m_context->linkRouter, &TolvaneLinkRouter::follow);
        m_content = output;
        break;
    }
    case Form::heldCard:
    case Form::chip:
    case Form::compactChip: m_content = buildChip(); break;
    case Form::ownerBubble: m_content = buildBubble(true); break;
    case Form::cliBubble: m_content = buildBubble(false); break;
    }
    layout()->addWidget(m_content);
    // On screen, shown now: content added to a visible row would otherwise
    // wait for the next turn of the event loop, and the transcript measures
    // the row right after this without it. A hidden row (recycled, or the
    // measuring copy) shows its content with itself; showing it here would
    // lay it out at a size it is not going to have.
    if (isVisible()) m_content->show();
    updateGeometry();
}

// Builds the held draft card or a status chip, each inside a holder that fills the row's width.
// The callbacks capture the raw actions pointer, so the actions object must outlive the buttons
// made here. An empty callback means that the action isn't offered: without actions, openTerminal
// and act both stay empty.
QWidget* MacSessionConversationEventRow::buildChip()
{
    const MacSessionConversationRow& row = *m_row;
    const SessionConversationEventPresentation presentation = SessionConversationDisplay::presentation(row.event);
    MacSessionConversationRowActions* actions = m_actions;
    std::function<void()> openTerminal;
    if (row.canOpenTerminal && actions) openTerminal = [actions] { actions->openTerminal(); };
    ChatHeldAct act;
    if (row.heldClientEventID && actions)
        act = [actions, id = *row.heldClientEventID](QString word) { return actions->heldAction(id, word); };

    // A held card without a callback for its buttons falls through and is shown as a full chip.
    // Past this test the receipt and its draft can be dereferenced, because formOf gives this form
    // only when both are there.
    if (m_form == Form::heldCard && act) {
        const SessionConversationReceipt& receipt = *row.event.receipt;
        auto* holder = new QWidget(this);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new HeldDraftCard(*receipt.heldDraft(), receipt.heldClearFailed(), openTerminal, act, holder), 1);
        // The same 80 pixel gap on the right that a CLI bubble keeps.
        line->addSpacing(80);
        return holder;
    }

    const bool isError = row.event.type == QLatin1String("error");
    const bool compact = m_form == Form::compactChip;
    auto* holder = new QWidget(this);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    auto* surface = new MacRowSurface(isError ? MacRowSurface::Look::error
                                              : compact ? MacRowSurface::Look::capsule : MacRowSurface::Look::chip,
                                      holder);
    surface->setObjectName(QStringLiteral("status-chip"));
    const DynamicColor& ink = isError ? RedesignPalette::danger : RedesignPalette::muted;
    auto* stack = new QHBoxLayout(surface);
    stack->setContentsMargins(10, 7, 10, 7);
    stack->setSpacing(7);
    stack->addWidget(new MacRowSymbol(isError ? QStringLiteral("exclamationmark.circle.fill")
                                              : SessionConversationEventProvenances::symbol(presentation.provenance),
                                      ink, 14, surface),
                     0, Qt::AlignTop);
    // The compact form stays on one line: the content is limited to 420 pixels, the caption clips
    // what goes beyond, and the stretch keeps the capsule at the left. The full form wraps its
    // text and takes the whole width.
    if (compact) {
        stack->addWidget(caption(presentation.title, ink, surface, 0.85, QFont::DemiBold));
        stack->addWidget(caption(QStringLiteral("·"), ink, surface));
        QLabel* content = caption(presentation.content, ink, surface);
        content->setMaximumWidth(420);
        stack->addWidget(content);
        line->addWidget(surface);
        line->addStretch(1);
    } else {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(caption(presentation.title, ink, surface, 0.85, QFont::DemiBold));
        if (row.notDeliveredContext) {
            QLabel* context = caption(*row.notDeliveredContext, RedesignPalette::dim, surface, 0.78);
            context->setObjectName(QStringLiteral("not-delivered-context"));
            column->addWidget(context);
        }
        QLabel* content = caption(presentation.content, ink, surface);
        content->setWordWrap(true);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(content);
        // The slot may return null, and then the column gets no sign-in widget.
        if (QWidget* signIn = ProviderSignInSlot::make(row.event, row.target, m_context.get(), surface)) column->addWidget(signIn);
        if (act) {
            // The callback depends on the client event ID alone, so an event without a receipt can
            // get here. The pointer is then null and both flags passed on are false.
            const SessionConversationReceipt* receipt = row.event.receipt ? &*row.event.receipt : nullptr;
            column->addWidget(new HeldMessageActions(receipt && receipt->canClearInputBox(),
                                                     receipt && receipt->heldQueued(), openTerminal, act, surface));
        }
        stack->addLayout(column, 1);
        if (row.event.isFailedTurn() && openTerminal) {
            auto* open = new QPushButton(QStringLiteral("Open terminal"), surface);
            open->setObjectName(QStringLiteral("failed-turn-open-terminal"));
            connect(open, &QPushButton::clicked, this, [openTerminal] { openTerminal(); });
            stack->addSpacing(8);
            stack->addWidget(open, 0, Qt::AlignTop);
        }
        if (row.sendAgain && actions) {
            stack->addSpacing(8);
            // The text and the ID to retry are copied into the callback, so a later setRow can't
            // change what this button sends.
            stack->addWidget(new SendAgainButton(
                                 [actions, resend = *row.sendAgain] { return actions->sendAgain(resend.text, resend.retryOf); },
                                 surface),
                             0, Qt::AlignTop);
        }
        line->addWidget(surface, 1);
    }
    // The filter keeps parts with at least one character, so an empty one leaves no stray
    // separator: "Title", "Text" and no context are read as "Title. Text".
    holder->setAccessibleName(QStringList{presentation.title, presentation.content,
                                          row.notDeliveredContext.value_or(QString())}
                                  .filter(QRegularExpression(QStringLiteral(".")))
                                  .join(QStringLiteral(". ")));
    return holder;
}

// Puts the bubble into a wrapper that offers reply, copy and similar message actions, and returns
// the widget to place in the layout. Callers must add the returned widget, not the bubble, since
// the two differ except in a picture copy.
QWidget* MacSessionConversationEventRow::wrapInMessageActions(QWidget* bubble, bool owner)
{
    const MacSessionConversationRow& row = *m_row;
    const SessionConversationEventPresentation presentation = SessionConversationDisplay::presentation(row.event);
    ChatMessageActions::Inputs inputs;
    inputs.text = row.event.content.value_or(QString());
    inputs.alignment = owner ? Qt::AlignRight : Qt::AlignLeft;
    inputs.reply = ReplyTarget::withSnippet(owner ? QStringLiteral("user") : QStringLiteral("assistant"),
                                            CLIKind(row.target.cli).displayName(),
                                            ChatReplyQuote::snippet(presentation.content, 300));
    const QList<SessionMessageAttachment> cards = row.event.cards();
    // An owner message shows its action row in any case. Another message shows it when none of its
    // cards can be previewed, which includes having no cards.
    inputs.showsRow = owner || std::none_of(cards.begin(), cards.end(),
                                            [](const SessionMessageAttachment& card) { return card.canPreview(); });
    if (owner && row.canUndoSend && m_actions)
        inputs.undoSend = [actions = m_actions, event = row.event, held = row.heldClientEventID] {
            actions->undoSend(event, held);
        };
    ChatMessageActions::Environment environment;
    if (m_context) {
        const ChatContext& context = *m_context;
        environment.clock = context.clock;
        environment.reports = context.reports;
        environment.replyHandler = context.replyHandler;
        environment.selectMoreHandler = context.selectMoreHandler;
        environment.linkRouter = context.linkRouter;
        environment.menuActionChosen = context.menuActionChosen;
        environment.selectionSheetChanged = context.selectionSheetChanged;
        environment.savePath = context.savePath;
        inputs.copyText = context.copyText;
    }
    // The picture is drawn from a fresh copy of this row's bubble.
    environment.renderContent = [context = m_context, row]() -> QWidget* {
        auto* copy = new MacSessionConversationEventRow(context, nullptr);
        // Must come before setRow, which builds the bubble at once and reads this flag on the way.
        copy->m_forImage = true;
        copy->setRow(row);
        return copy;
    };
    // A picture copy returns the bare bubble, which keeps the action controls out of the image.
    if (m_forImage) return bubble;
    return new ChatMessageActions(std::move(inputs), std::move(environment), bubble, this);
}

// Shared by the full build and the shortcut in setRow. The caller makes sure that m_row holds an
// answer ID before calling, as the click handler dereferences it. Without a tap target or actions
// the chip is shown but not connected.
QWidget* MacSessionConversationEventRow::makeAnswerChip(QWidget* surface)
{
    const MacSessionConversationRow& row = *m_row;
    MacSessionConversationRowActions* actions = m_actions;
    auto* chip = new SessionAnswerAnchorChip(SessionAnswerAnchorChip::Kind::answer, std::nullopt, false,
                                             QStringLiteral("answer-anchor-") + row.event.eventID, surface);
    if (row.hasAnchorTap && actions)
        connect(chip, &QPushButton::clicked, this, [actions, target = *row.answerAnchorID, source = row.event.eventID] {
            actions->anchorTap(target, source);
        });
    return chip;
}

// The holder has one column next to a gap of 80 pixels: on top the bubble surface in its actions
// wrapper, below it the delivery mark. Inside the surface the order is question chip, header,
// text, page cards, attachments, notes and answer chip; this order of calls is the order on
// screen.
QWidget* MacSessionConversationEventRow::buildBubble(bool owner)
{
    const MacSessionConversationRow& row = *m_row;
    const SessionConversationEventPresentation presentation = SessionConversationDisplay::presentation(row.event);
    MacSessionConversationRowActions* actions = m_actions;
    auto* holder = new QWidget(this);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* messageColumn = new QVBoxLayout;
    messageColumn->setSpacing(2);
    // For the owner, the fixed gap and the stretch push the bubble to the right. A CLI column
    // takes the stretch itself and leaves the gap on its right, so in a row 600 pixels wide it
    // gets 520.
    if (owner) line->addSpacing(80);
    if (owner) line->addStretch(1);
    line->addLayout(messageColumn, owner ? 0 : 1);
    if (!owner) line->addSpacing(80);

    auto* surface = new MacRowSurface(owner ? MacRowSurface::Look::owner : MacRowSurface::Look::cli, holder);
    surface->setObjectName(owner ? QStringLiteral("owner-bubble") : QStringLiteral("cli-bubble"));
    // Maximum lets an owner bubble shrink to short text but not grow past its size hint. Height
    // for width has to be switched on again here because this policy replaces the widget's own.
    QSizePolicy policy(owner ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    surface->setSizePolicy(policy);
    messageColumn->addWidget(wrapInMessageActions(surface, owner), 0, owner ? Qt::AlignRight : Qt::Alignment());
    auto* bubble = new QVBoxLayout(surface);
    bubble->setContentsMargins(10, 10, 10, 10);
    bubble->setSpacing(4);

    // Question chip of a reply to an owner message.
    if (row.event.replyTo && row.event.replyTo->origin == QLatin1String("owner")) {
        auto* chip = new SessionAnswerAnchorChip(SessionAnswerAnchorChip::Kind::question, row.anchorQuestionText,
                                                 row.anchorLoading, QStringLiteral("answer-anchor"), surface);
        if (row.hasAnchorTap && actions)
            connect(chip, &QPushButton::clicked, this, [actions, target = row.event.replyTo->eventID, source = row.event.eventID] {
                actions->anchorTap(target, source);
            });
        bubble->addWidget(chip, 0, Qt::AlignLeft);
    }

    // Provenance line: title and time.
    QString title = presentation.title;
    // The generic title gives way to the CLI's display name, followed by " · " and the model label
    // if the context has a nonempty one. Other titles stay as they are.
    if (!owner && title == QLatin1String("Assistant")) {
        title = CLIKind(row.target.cli).displayName();
        const std::optional<QString> model = m_context ? m_context->chatModelLabel : std::nullopt;
        if (model && !model->isEmpty()) title += QStringLiteral(" · ") + *model;
    }
    if (owner) title = ChatRowLabel::userTitle(title, std::nullopt);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new MacRowSymbol(SessionConversationEventProvenances::symbol(presentation.provenance), RedesignPalette::muted, 12, surface));
    QLabel* titleLabel = caption(title, RedesignPalette::text2, surface, 0.85, QFont::Medium);
    titleLabel->setObjectName(QStringLiteral("row-title"));
    header->addWidget(titleLabel);
    if (row.event.at) {
        if (const std::optional<double> seconds = SessionConversationChronology::seconds(*row.event.at)) {
            // Seconds become whole milliseconds, the fraction cut off: 12.3456 gives 12345. An
            // event with no time, or one that yields no seconds, has a header without a time.
            header->addWidget(caption(ChatRowLabel::timeCaption(qint64(*seconds * 1000)), RedesignPalette::dim,
                                      surface, 0.78));
        }
    }
    header->addStretch(1);
    bubble->addLayout(header);

    auto* content = new MacSessionReadableContent(presentation.content, row.target, !owner, !owner, m_context, owner, surface);
    bubble->addWidget(content);
    // Page links inside the text: one card per page under the message.
    if (QWidget* cards = PageLinkCards::make(presentation.content, m_context ? m_context->linkRouter : nullptr, surface))
        bubble->addWidget(cards, 0, Qt::AlignLeft);

    // The owner's attachments: image tiles and file cards.
    if (const QList<SessionMessageAttachment> cards = row.event.cards(); owner && !cards.isEmpty()) {
        OwnerAttachmentGrid::Services grid;
        if (m_context && m_context->client) {
            // Client and target are copied into the callback, so a load started later still asks
            // for this message's attachment after the row has moved on to another event.
            grid.load = [client = *m_context->client, target = row.target](QString attachmentID) {
                return client.getData(Endpoint::sessionAttachmentPreview(MachineID(target.machine), CLIKind(target.cli),
                                                                         target.id, attachmentID));
            };
            // Asked through the context at each call, so a change of the active tab counts without
            // rebuilding the row.
            grid.mayLoad = [context = m_context] { return context->conversationTabActive; };
            grid.clock = m_context->clock;
            grid.replyHandler = m_context->replyHandler;
            grid.openPreview = [client = *m_context->client, target = row.target, context = m_context,
                                self = QPointer<QWidget>(this)](const SessionMessageAttachment& attachment) {
                // The callback can outlive the row, whose window the sheet needs as its parent.
                if (!self) return;
                SessionAttachmentQuickPreview::Exporter exporter;
                if (FilePicker* picker = context->filePicker)
                    exporter = [picker](const QString& suggested) { return picker->saveFile(QStringLiteral("Save file"), suggested); };
                auto* sheet = new SessionAttachmentQuickPreview(attachment, target, client, self->window(), std::move(exporter));
                // Nothing here keeps a pointer to the sheet, so it deletes itself when closed.
                sheet->setAttribute(Qt::WA_DeleteOnClose);
                sheet->open();
            };
        }
        if (m_context && m_context->client) {
            grid.fileAction = [client = *m_context->client, target = row.target,
                               context = m_context](const SessionMessageAttachment& file, QWidget* parent) -> QWidget* {
                // Asks for a target path in a fixed order: the context's file picker, then its
                // savePath function, then the system's save dialog. A cancelled dialog gives an
                // empty string, which is turned into nullopt. The guarded parent may be gone by
                // then, and the dialog opens without a parent window.
                auto exporter = [context, parent = QPointer<QWidget>(parent)](const QString& suggested) -> std::optional<QString> {
                    if (context->filePicker) return context->filePicker->saveFile(QStringLiteral("Save file"), suggested);
                    if (context->savePath) return context->savePath(suggested);
                    const QString chosen = QFileDialog::getSaveFileName(parent ? parent->window() : nullptr,
                                                                        QStringLiteral("Save file"), suggested);
                    if (chosen.isEmpty()) return std::nullopt;
                    return chosen;
                };
                auto* action = new SessionAttachmentFileAction(file, target, client, std::move(exporter), parent);
                action->setObjectName(QStringLiteral("attachment-file-action-") + file.attachmentId);
                return action;
            };
        }
        // Set outside the client checks, so the grid has its label even when it can't load or open
        // anything.
        grid.cliLabel = CLIKind(row.target.cli).displayName();
        bubble->addWidget(new OwnerAttachmentGrid(cards, false, std::move(grid), surface));
    }

    if (row.clearedNote) bubble->addWidget(new ClearedInputNote(row.clearedNote->text, row.clearedNote->copy, surface));
    if (row.isUnsent) bubble->addWidget(caption(QStringLiteral("Unsent"), RedesignPalette::muted, surface));
    if (row.isStopped) bubble->addWidget(caption(QStringLiteral("Stopped"), RedesignPalette::muted, surface));
    if (owner) {
        if (row.answerAnchorID) {
            bubble->addWidget(makeAnswerChip(surface), 0, Qt::AlignLeft);
        } else if (SessionAnswerAnchorLookup::isOwnerQuestion(row.event)) {
            // An open question keeps 20 pixels where its answer chip will go. That lets setRow put
            // the chip in later without rebuilding the bubble.
            bubble->addSpacing(20);
            // addSpacing returns nothing, so the spacer is fetched as the layout's last item. This
            // must follow directly, before anything else is added.
            m_answerSpacer = AnswerSpacer{bubble, bubble->itemAt(bubble->count() - 1)};
        }
    }
    if (row.isUnsent) {
        // Strikes out and dims the message text alone; header, cards and notes keep their look.
        // Setting the font on the content widget passes it down to child widgets that don't
        // override it, and setGraphicsEffect takes ownership of the effect.
        QFont struck = content->font();
        struck.setStrikeOut(true);
        content->setFont(struck);
        auto* dim = new QGraphicsOpacityEffect(content);
        dim->setOpacity(0.55);
        content->setGraphicsEffect(dim);
    }

    // Placed in the outer column, so it sits under the bubble and outside the actions wrapper. A
    // stopped message gets no mark. Each of the three callbacks is set only if the row permits the
    // action and there are actions to call, and the values it needs are copied into it.
    if (owner && row.deliveryMark && !row.isStopped) {
        SessionDeliveryMarkView::Actions markActions;
        if (row.markSendAgain && actions)
            markActions.sendAgain = [actions, resend = *row.markSendAgain] { return actions->sendAgain(resend.text, resend.retryOf); };
        if (row.markTryAgain && actions)
            markActions.tryAgain = [actions, id = *row.markTryAgain] { return actions->tryAgain(id); };
        if (row.canEdit && actions) markActions.edit = [actions, mark = *row.deliveryMark] { actions->edit(mark); };
        SessionDeliveryMarkView::Sources sources;
        if (m_context) {
            sources.sends = m_context->sends;
            sources.center = m_context->center;
            sources.clock = m_context->clock;
        }
        messageColumn->addWidget(new SessionDeliveryMarkView(*row.deliveryMark, markActions, sources, holder), 0,
                                 Qt::AlignRight);
    }
    return holder;
}

} // namespace tolvane
