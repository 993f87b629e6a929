/*
 * Stacks the rows under a chat transcript and keeps them in step with the conversation store and
 * the attachment workspace. Signals from those two, from the staging helper and from the restart
 * center lead to small update methods that read the current state again and redraw one row,
 * usually followed by a fresh decision on the Send button. Text typed in the plain field leaves
 * through submit(), either as a signal carrying terminal input or as a submission handed to the
 * store with its attachments and uploads. A composer card can take the plain field's place, and
 * submit() then does nothing. Background work holds the store by shared pointer and reaches the
 * dock only through a guarded pointer.
 */
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"

#include "TolvaneKit/views/chat/ChatDockPulseBackings.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/views/attachments/AttachmentUploadChip.h"
#include "TolvaneKit/views/chat/SessionChatActivityView.h"
#include "TolvaneKit/views/header/WindowSceneActivity.h"
#include "TolvaneKit/views/interaction/SessionInteractionView.h"
#include "TolvaneMac/composer/ConversationAttachmentStaging.h"
#include "TolvaneMac/composer/MacAttachmentChips.h"
#include "TolvaneMac/terminal/CLISignedOutNotice.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtGui/QShowEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* composerDockCaption(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

} // namespace

// Builds the rows in display order, then connects the signals, then runs every update once,
// because signals report only later changes. The workspace has to be set before the staging helper
// and the chips that receive it, and the staging helper before setComposerCard(), whose send-state
// update asks it whether it is loading.
MacSessionConversationComposerDock::MacSessionConversationComposerDock(std::shared_ptr<SessionConversationStore> store,
                                                                       SessionAccessTarget target,
                                                                       std::optional<APIClient> client, Services services,
                                                                       QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_target(std::move(target))
    , m_conversation{m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID}
    , m_client(std::move(client))
    , m_services(services)
{
    setObjectName(QStringLiteral("conversation-composer-dock"));
    // The dock's background is a working-pulse surface (so are its chip rows').
    m_backings = new ChatDockPulseBackings(this);
    // An injected workspace wins; otherwise the one retained for this conversation is used, so
    // attachments are looked up by conversation and not created per dock.
    m_workspace = services.workspace ? services.workspace : SessionAttachmentWorkspace::retained(m_conversation);
    m_staging = new ConversationAttachmentStaging(m_conversation, m_client, m_workspace, services.errors, this);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 4, 0, 0);
    m_column->setSpacing(4);

    m_endSlot = new QWidget(this);
    m_endSlot->setObjectName(QStringLiteral("conversation-transcript-end"));
    auto* endLayout = new QVBoxLayout(m_endSlot);
    endLayout->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_endSlot);

    // The session's prompts: ask cards, then the CLI's prompt column.
    if (m_client) {
        // Built only when there is a client, because both the prompt view and its signed-out
        // notice dereference it. Without one the dock simply has no prompt row.
        SessionInteractionView::Services prompts;
        prompts.clock = services.clock;
        prompts.errors = services.errors;
        prompts.scene = new WindowSceneActivity(this, this);
        prompts.opener = services.urlOpener;
        prompts.clipboard = services.clipboard;
        prompts.askRecords = services.askRecords;
        m_interaction = new SessionInteractionView(*m_client, m_conversation, true, true, true, prompts, this);
        m_interaction->setSignedOutNotice(
            new CLISignedOutNotice(*m_client, m_conversation.machine, m_conversation.cli, services.clock));
        connect(m_interaction, &SessionInteractionView::openTerminalRequested, this,
                &MacSessionConversationComposerDock::openTerminalRequested);
        m_column->addWidget(m_interaction);
    }

    // 1. The activity line, fed by the conversation store.
    m_activity = new SessionChatActivityView(m_store, services.clock, services.gate, this);
    m_column->addWidget(m_activity);

    // 2. The delivery notice (or the load failure).
    m_notice = composerDockCaption(this, QStringLiteral("conversation-notice"));
    m_notice->setContentsMargins(12, 0, 12, 0);
    m_column->addWidget(m_notice);

    // 3. The attachment failure row.
    m_failureRow = new QWidget(this);
    m_failureRow->setObjectName(QStringLiteral("composer-attachment-failure"));
    auto* failureColumn = new QVBoxLayout(m_failureRow);
    failureColumn->setContentsMargins(12, 4, 12, 4);
    failureColumn->setSpacing(4);
    m_failure = composerDockCaption(m_failureRow, QStringLiteral("composer-attachment-failure-text"));
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
    m_failure->setPalette(red);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureColumn->addWidget(m_failure);
    m_removeFailed = new QPushButton(QStringLiteral("Remove failed attachment(s)"), m_failureRow);
    m_removeFailed->setObjectName(QStringLiteral("composer-remove-failed-attachments"));
    m_removeFailed->setFlat(true);
    failureColumn->addWidget(m_removeFailed, 0, Qt::AlignLeft);
    // Clears only the workspace's error. Hiding the row and deciding on Send again are left to the
    // errorChanged connection below.
    connect(m_removeFailed, &QPushButton::clicked, this, [this] {
        if (m_workspace) m_workspace->setError(std::nullopt);
    });
    m_column->addWidget(m_failureRow);

    // 4. Preparing.
    m_preparing = new QWidget(this);
    m_preparing->setObjectName(QStringLiteral("composer-preparing-attachments"));
    auto* preparingRow = new QHBoxLayout(m_preparing);
    preparingRow->setContentsMargins(12, 2, 12, 2);
    preparingRow->addWidget(new ActivitySpinner(m_preparing, 12));
    auto* preparingText = composerDockCaption(m_preparing, QStringLiteral("composer-preparing-text"));
    preparingText->setText(QStringLiteral("Preparing attachments\u2026"));
    preparingRow->addWidget(preparingText, 1);
    m_preparing->hide();
    m_column->addWidget(m_preparing);

    // After an undone send: the way back to the work.
    m_resume = new QPushButton(QStringLiteral("Resume"), this);
    m_resume->setObjectName(QStringLiteral("composer-resume"));
    m_resume->setAccessibleName(QStringLiteral("Continue where you left off"));
    m_resume->setToolTip(QStringLiteral("Continue where you left off"));
    m_resume->hide();
    connect(m_resume, &QPushButton::clicked, this, [this] {
        if (!m_store) return;
        // A local copy keeps the store alive for the whole resume call, even if the dock is
        // destroyed while it is suspended.
        std::shared_ptr<SessionConversationStore> store = m_store;
        // The store shows a failure itself; the answer is not needed here.
        OwnedTask::start(this, QStringLiteral("resume after undo"), [store](CancellationToken) -> QCoro::Task<void> {
            co_await store->resumeWhereLeftOff();
        });
    });
    {
        auto* resumeRow = new QHBoxLayout();
        resumeRow->setContentsMargins(12, 0, 12, 2);
        resumeRow->addWidget(m_resume);
        resumeRow->addStretch(1);
        m_column->addLayout(resumeRow);
    }

    // 5. Running uploads.
    m_uploadRow = new QScrollArea(this);
    m_uploadRow->setObjectName(QStringLiteral("composer-upload-row"));
    m_uploadRow->setFrameShape(QFrame::NoFrame);
    m_uploadRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_uploadRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_uploadRow->setWidgetResizable(true);
    m_uploadContent = new QWidget(m_uploadRow);
    m_uploadLayout = new QHBoxLayout(m_uploadContent);
    m_uploadLayout->setContentsMargins(12, 0, 12, 2);
    m_uploadLayout->setSpacing(6);
    // This trailing stretch pushes the chips to the left. updateUploads() relies on it staying the
    // last item in the layout.
    m_uploadLayout->addStretch(1);
    m_uploadRow->setWidget(m_uploadContent);
    m_uploadRow->viewport()->setAutoFillBackground(false);
    m_uploadContent->setAutoFillBackground(false);
    m_column->addWidget(m_uploadRow);
    m_backings->addChipRow(m_uploadRow);

    // 6. Staged attachments.
    m_staged = new MacAttachmentChips(m_workspace, m_conversation, m_client, this);
    connect(m_staged, &MacAttachmentChips::removeRequested, this, [this](const SessionAttachment& removed) {
        if (!m_workspace) return;
        // The remaining list is built by attachment ID and set as a whole; the chips are redrawn
        // from attachmentsChanged, not from here.
        QList<SessionAttachment> kept;
        for (const SessionAttachment& a : m_workspace->attachments())
            if (a.attachmentId != removed.attachmentId) kept.append(a);
        m_workspace->setAttachments(kept);
    });
    m_column->addWidget(m_staged);
    m_backings->addChipRow(m_staged);

    // 7. The composer block.
    m_composerBlock = new QWidget(this);
    m_composerBlock->setObjectName(QStringLiteral("conversation-composer-slot"));
    m_composerLayout = new QVBoxLayout(m_composerBlock);
    m_composerLayout->setContentsMargins(12, 0, 12, 10);
    m_composerLayout->setSpacing(6);
    // Under the composer: the dictation engine's failure, one red line.
    m_dictationError = composerDockCaption(m_composerBlock, QStringLiteral("composer-dictation-error"));
    // Overrides the wrapping that composerDockCaption() turns on, to hold this failure to a single
    // line.
    m_dictationError->setWordWrap(false);
    m_dictationError->setContentsMargins(4, 0, 4, 0);
    QPalette dictationRed = m_dictationError->palette();
    dictationRed.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
    m_dictationError->setPalette(dictationRed);
    m_dictationError->hide();
    m_composerLayout->addWidget(m_dictationError);
    // Then why the owner's dictation words could not load, in up to two lines.
    m_dictationWordsError = composerDockCaption(m_composerBlock, QStringLiteral("composer-dictation-words-error"));
    m_dictationWordsError->setContentsMargins(4, 0, 4, 0);
    m_dictationWordsError->setPalette(dictationRed);
    // Caps the label at two line spacings plus 2 pixels, so a line spacing of 16 gives at most 34.
    // A longer message is cut off instead of pushing the composer up.
    m_dictationWordsError->setMaximumHeight(2 * m_dictationWordsError->fontMetrics().lineSpacing() + 2);
    m_dictationWordsError->hide();
    m_composerLayout->addWidget(m_dictationWordsError);
    m_column->addWidget(m_composerBlock);
    // Starts with the plain composer. This has to follow the two error labels, since the composer
    // is inserted at index 0 to stand above them.
    setComposerCard(nullptr);

    // Loading affects three things at once: the preparing row, the placeholder chip among the
    // uploads, and whether an otherwise empty message counts as sendable.
    connect(m_staging, &ConversationAttachmentStaging::loadingChanged, this, [this](bool loading) {
        m_preparing->setVisible(loading);
        updateUploads();
        updateSendState();
    });
    if (m_workspace) {
        connect(m_workspace, &SessionAttachmentWorkspace::errorChanged, this, [this] {
            updateFailure();
            updateSendState();
        });
        connect(m_workspace, &SessionAttachmentWorkspace::uploadsChanged, this, [this] {
            updateUploads();
            updateSendState();
        });
        connect(m_workspace, &SessionAttachmentWorkspace::attachmentsChanged, this, [this] {
            updateStaged();
            updateSendState();
        });
    }
    if (m_store) {
        // The store has one signal for all its fields, so the handler picks out those shown here.
        // Both the delivery notice and the load progress feed the same label, which is why they
        // share updateNotice().
        connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            using F = SessionConversationStore::Field;
            if (field == F::deliveryNotice || field == F::deliveryNoticeIsRoutineConfirmation || field == F::loadProgress)
                updateNotice();
            if (field == F::isSending) updateSendState();
            if (field == F::resumeEventID) updateResume();
        });
    }
    updateNotice();
    updateFailure();
    updateUploads();
    updateStaged();
    updateSendState();
    updateResume();
}

// Spontaneous show events come from the window system, for example when a minimised window
// returns, and do not count as a first appearance. The flag is set before the load starts, so a
// failed load is not repeated by a later show.
void MacSessionConversationComposerDock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The owner's words are refreshed once, when the dock first appears.
    if (event->spontaneous() || m_wordsRequested || !m_store || !m_services.dictationWords) return;
    m_wordsRequested = true;
    // The task may run after the dock is gone, so it holds a guarded pointer and tests it before
    // calling into the dock.
    QPointer<MacSessionConversationComposerDock> self(this);
    OwnedTask::start(this, QStringLiteral("dictation words"), [self](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        auto loading = self->loadDictationWords();
        co_await std::move(loading);
    });
}

// Without a store or a words cache this returns an empty list and emits nothing. Otherwise it
// shows or clears the error line and emits the words, even when the result also carries an error.
QCoro::Task<QList<DictationWord>> MacSessionConversationComposerDock::loadDictationWords()
{
    if (!m_store || !m_services.dictationWords) co_return QList<DictationWord>();
    QPointer<MacSessionConversationComposerDock> self(this);
    // The store must outlive the await below, so the coroutine keeps its own reference instead of
    // going through the member.
    std::shared_ptr<SessionConversationStore> store = m_store;
    const DictationWordsCache::RefreshResult result =
        co_await store->refreshDictationWords(m_services.dictationWords, m_services.recorder);
    // The dock may have been destroyed during the await. The caller still gets its words, but no
    // label or signal is touched.
    if (!self) co_return result.words;
    const QString line =
        result.visibleError ? QStringLiteral("Dictation words could not load: ") + *result.visibleError : QString();
    m_dictationWordsError->setText(line);
    m_dictationWordsError->setAccessibleName(line);
    m_dictationWordsError->setVisible(!line.isEmpty());
    Q_EMIT dictationWordsLoaded(result.words);
    co_return result.words;
}

// Shows the Resume button while the store has a resume event, and runs a periodic refresh for just
// as long. The stored token doubles as the record that a loop is running.
void MacSessionConversationComposerDock::updateResume()
{
    const bool offered = m_store && m_store->resumeEventID().has_value();
    m_resume->setVisible(offered);
    // Nothing to do when the loop already matches the offer. If one resume event replaces another,
    // the offer stays true and the running loop carries on, so a second one is never started
    // beside it.
    if (offered == m_resumeRefresh.has_value()) return;
    if (!offered) {
        // Cuts the sleep short: one last refresh, then the loop ends.
        m_resumeRefresh->cancel();
        m_resumeRefresh.reset();
        return;
    }
    // The same token is kept in the member and given to the task, which is how a later call can
    // end this loop.
    CancellationToken token;
    m_resumeRefresh = token;
    // The loop captures the store and the clock but not the dock, so none of its steps depends on
    // the dock still existing.
    std::shared_ptr<SessionConversationStore> store = m_store;
    Clock* clock = m_services.clock ? m_services.clock : Clock::system();
    OwnedTask::start(
        this, QStringLiteral("resume offer refresh"),
        [store, clock](CancellationToken running) -> QCoro::Task<void> {
            while (true) {
                // A flag is used instead of returning from the handler, because the refresh below
                // has to run after a cancelled sleep as well as after a full one.
                bool cancelled = false;
                try {
                    co_await clock->sleepFor(resumeRefreshMs, running);
                } catch (const CancelledError&) {
                    cancelled = true;
                }
                store->refreshUndoSendProjection(clock->now());
                // The token is tested as well as the flag, since cancellation can arrive during
                // the refresh, when no sleep is there to throw. The loop then ends without
                // starting another wait.
                if (cancelled || running.isCancelled()) co_return;
            }
        },
        token);
}

// Adding to the layout makes the slot the widget's parent, and so its owner. A second call adds
// below the first widget and does not replace it.
void MacSessionConversationComposerDock::setTranscriptEnd(QWidget* widget)
{
    m_endSlot->layout()->addWidget(widget);
}

// Creates the fallback composer and, as a side effect, sets the field, files and send pointers.
// The caller places the returned widget in the layout and must reset those pointers when it
// discards it.
QWidget* MacSessionConversationComposerDock::buildPlainComposer()
{
    auto* plain = new QWidget(m_composerBlock);
    plain->setObjectName(QStringLiteral("conversation-plain-composer"));
    auto* row = new QHBoxLayout(plain);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_files = new QPushButton(QStringLiteral("Files"), plain);
    m_files->setObjectName(QStringLiteral("composer-attach-files"));
    m_files->setAccessibleName(QStringLiteral("Attach files"));
    connect(m_files, &QPushButton::clicked, this, &MacSessionConversationComposerDock::pickFiles);
    m_field = new QLineEdit(plain);
    m_field->setObjectName(QStringLiteral("conversation-send-field"));
    m_field->setPlaceholderText(QStringLiteral("Message"));
    connect(m_field, &QLineEdit::returnPressed, this, &MacSessionConversationComposerDock::submit);
    connect(m_field, &QLineEdit::textChanged, this, &MacSessionConversationComposerDock::updateSendState);
    m_send = new QPushButton(QStringLiteral("Send"), plain);
    m_send->setObjectName(QStringLiteral("composer-send"));
    connect(m_send, &QPushButton::clicked, this, &MacSessionConversationComposerDock::submit);
    row->addWidget(m_files);
    row->addWidget(m_field, 1);
    row->addWidget(m_send);
    return plain;
}

// Puts a card in place of the current composer, or the plain composer when given null. The dock
// takes over the card and deletes it when it is replaced. Passing the same card again changes
// nothing, while passing null always builds a new, empty plain field.
void MacSessionConversationComposerDock::setComposerCard(QWidget* card)
{
    if (m_card == card && card) return;
    if (m_card) {
        // Deletion is deferred because this call may come from one of the card's own signal
        // handlers, which must be able to return first.
        m_card->deleteLater();
        m_card = nullptr;
    }
    if (m_plain) {
        // Hidden at once: the card takes its place in this frame, not after the deferred delete.
        m_plain->hide();
        m_plain->deleteLater();
        m_plain = nullptr;
        // The three pointers are children of the plain composer and die with it. Null is also what
        // the other methods test: submit() returns, updateSendState() skips the button, and
        // sendDisabled() treats the text as blank.
        m_field = nullptr;
        m_files = nullptr;
        m_send = nullptr;
    }
    if (card) {
        m_card = card;
        card->setParent(m_composerBlock);
        // Index 0 keeps the composer above the two dictation error lines, which stay in the layout
        // through every swap.
        m_composerLayout->insertWidget(0, card);
        card->show();
    } else {
        m_plain = buildPlainComposer();
        m_composerLayout->insertWidget(0, m_plain);
    }
    updateSendState();
}

// Switches the error line to another engine. All connections from the previous engine to the dock
// are dropped first, so its later changes cannot overwrite the line. The closing call shows the
// new engine's present state at once, and with null it clears and hides the line.
void MacSessionConversationComposerDock::followDictation(DictationEngine* engine)
{
    if (m_dictation) disconnect(m_dictation, nullptr, this, nullptr);
    m_dictation = engine;
    const auto show = [this] {
        const std::optional<QString> error = m_dictation ? m_dictation->errorMessage() : std::nullopt;
        m_dictationError->setText(error.value_or(QString()));
        m_dictationError->setAccessibleName(error.value_or(QString()));
        m_dictationError->setVisible(error.has_value() && !error->isEmpty());
    };
    if (engine) connect(engine, &DictationEngine::stateChanged, this, show);
    show();
}

// The search covers descendants of the row's content. Chips replaced by updateUploads() are not
// found even before their deferred deletion, because they were detached from it.
QList<AttachmentUploadChip*> MacSessionConversationComposerDock::uploadChips() const
{
    return m_uploadContent->findChildren<AttachmentUploadChip*>();
}

// Picks one message by priority: a missing store, then the delivery notice, then a load failure. A
// notice therefore hides a load failure until it clears, and with none of the three the label is
// hidden.
void MacSessionConversationComposerDock::updateNotice()
{
    QString text;
    if (!m_store) text = QStringLiteral("Conversation unavailable: no conversation store.");
    else if (const std::optional<QString> notice = m_store->visibleDeliveryNotice()) text = *notice;
    else if (m_store->loadProgress().failureMessage) text = *m_store->loadProgress().failureMessage;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void MacSessionConversationComposerDock::updateFailure()
{
    const std::optional<QString> error = m_workspace ? m_workspace->error() : std::nullopt;
    m_failure->setText(error.value_or(QString()));
    // Visibility follows the presence of an error, not its text. sendDisabled() uses the same
    // test, so whenever an error blocks sending, the button that clears it is on screen.
    m_failureRow->setVisible(error.has_value());
}

// Rebuilds the whole row from the current state instead of patching it. With a source loading and
// two uploads, the placeholder goes to index 0, the uploads to 1 and 2, and the stretch ends up at
// 3.
void MacSessionConversationComposerDock::updateUploads()
{
    // Takes items from the front until only the stretch is left: three chips plus the stretch
    // count 4, so three are removed.
    while (m_uploadLayout->count() > 1) {
        QLayoutItem* item = m_uploadLayout->takeAt(0);
        if (QWidget* old = item->widget()) {
            // Out of the tree at once (a chip may be removing itself from its own click).
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget, so the two are
        // released separately.
        delete item;
    }
    int index = 0;
    if (m_staging->isLoading()) m_uploadLayout->insertWidget(index++, new AttachmentPreparingChip(false, true, m_uploadContent));
    if (m_workspace) {
        for (const std::shared_ptr<AttachmentUpload>& upload : m_workspace->uploads()) {
            auto* chip = new AttachmentUploadChip(upload, false, true, m_uploadContent);
            // The chip passes only its upload's ID and the workspace does the removal. The row is
            // not edited here, but rebuilt on uploadsChanged.
            connect(chip, &AttachmentUploadChip::removeRequested, this, [this](const QString& id) {
                if (m_workspace) m_workspace->removeUpload(id);
            });
            connect(chip, &AttachmentUploadChip::retryRequested, this, [this](const QString& id) {
                if (m_workspace) m_workspace->retryUpload(id);
            });
            m_uploadLayout->insertWidget(index++, chip);
        }
    }
    m_uploadRow->setVisible(index > 0);
    // The scroll area has both scroll bars off, so its height is fixed to what the chips ask for,
    // or to 0 when there are none.
    m_uploadRow->setFixedHeight(index > 0 ? m_uploadContent->sizeHint().height() : 0);
}

void MacSessionConversationComposerDock::updateStaged()
{
    const QList<SessionAttachment> staged = m_workspace ? m_workspace->attachments() : QList<SessionAttachment>();
    m_staged->setAttachments(staged);
    m_staged->setVisible(!staged.isEmpty());
    // With anything staged the height is a constant 98, whatever the number of attachments. It is
    // not measured from the chips, so a change to their height has to be matched here.
    m_staged->setFixedHeight(staged.isEmpty() ? 0 : 6 + 64 + 4 + 18 + 6);
}

// Follows a restart center, dimming the dock and disabling Send while this session restarts. The
// earlier center is disconnected first, and the state is applied at once because a restart may
// already be under way. Null ends the following and restores full opacity.
void MacSessionConversationComposerDock::followRestart(RestartProgressCenter* center)
{
    if (m_restartCenter) disconnect(m_restartCenter, nullptr, this, nullptr);
    m_restartCenter = center;
    const auto apply = [this] {
        const bool restarting = isRestarting();
        // The presence of a graphics effect serves as the record of being dimmed, so repeated
        // change signals neither stack nor rebuild it. Any other effect set on the dock would be
        // mistaken for the dimming.
        if (restarting != (graphicsEffect() != nullptr)) {
            if (restarting) {
                auto* effect = new QGraphicsOpacityEffect(this);
                effect->setOpacity(0.6);
                setGraphicsEffect(effect);
            } else {
                // Setting null also deletes the installed effect, so no pointer to it needs
                // keeping.
                setGraphicsEffect(nullptr);
            }
        }
        updateSendState();
    };
    if (center) connect(center, &RestartProgressCenter::changed, this, apply);
    apply();
}

// The center's key must match machine, CLI and session together, so a restart of another session
// leaves this dock alone.
bool MacSessionConversationComposerDock::isRestarting() const
{
    return m_restartCenter && m_restartCenter->key() ==
        RestartProgressCenter::key(m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID);
}

// The blocking conditions come first: a restart, a send in progress or an attachment error refuse
// even a message with text. After that, text, a staged attachment, an upload or a loading source
// is each enough to enable sending.
bool MacSessionConversationComposerDock::sendDisabled() const
{
    if (isRestarting()) return true;
    if (m_store && m_store->isSending()) return true;
    if (m_workspace && m_workspace->error()) return true;
    // A missing field counts as blank, so with a card in place the answer rests on attachments,
    // uploads and loading alone.
    const bool blank = !m_field || m_field->text().trimmed().isEmpty();
    if (!blank) return false;
    if (m_workspace && (!m_workspace->attachments().isEmpty() || !m_workspace->uploads().isEmpty())) return false;
    return !m_staging->isLoading();
}

void MacSessionConversationComposerDock::updateSendState()
{
    if (m_send) m_send->setEnabled(!sendDisabled());
}

void MacSessionConversationComposerDock::pickFiles()
{
    m_staging->pickFiles(m_services.picker);
}

// Sends what the plain field holds. Return reaches this method without passing through the button,
// so the conditions that disable Send are tested again here.
void MacSessionConversationComposerDock::submit()
{
    if (!m_field) return;
    const QString text = m_field->text().trimmed();
    // Handled before the store and send checks, because this text goes to the terminal and not
    // into a chat message. For example, "  /help " is trimmed and emitted as "/help" with a
    // carriage return. Staged attachments stay where they are.
    if (text.startsWith(QLatin1Char('/'))) {
        m_field->clear();
        Q_EMIT terminalInput(text + QLatin1Char('\r'));
        return;
    }
    // Loading is tested separately because sendDisabled() lets a loading source enable the button.
    // Until loading ends, the text stays in the field.
    if (!m_store || sendDisabled() || m_staging->isLoading()) return;
    SessionDraftSubmission submission;
    // Each submission gets a new request ID and revision, so sending the same text twice makes two
    // distinct requests.
    submission.requestID = SessionConversationSendRequest::freshClientEventID();
    submission.target = m_conversation;
    submission.revision = QUuid::createUuid();
    submission.text = text;
    QList<std::shared_ptr<AttachmentUpload>> uploads;
    if (m_workspace) {
        for (const SessionAttachment& a : m_workspace->attachments()) submission.attachmentIDs.insert(a.attachmentId);
        // Copies the list of shared pointers, so the task keeps these uploads alive even if their
        // chips are removed while it waits.
        uploads = m_workspace->uploads();
    }
    if (text.isEmpty() && submission.attachmentIDs.isEmpty() && uploads.isEmpty()) return;
    // Cleared before the task starts, so a second Return cannot submit the same text again. The
    // task works from its own copies and this method does not put the text back.
    m_field->clear();
    std::shared_ptr<SessionConversationStore> store = m_store;
    // Recorded in the session's outbox before it is posted, so it survives a crash.
    OwnedTask::start(this, QStringLiteral("conversation send"),
                     [store, text, submission, uploads](CancellationToken) -> QCoro::Task<void> {
                         // With uploads running, the store is given them along with the text, so
                         // the message goes out after them. Otherwise it is sent directly with
                         // only the attachment IDs already staged.
                         if (!uploads.isEmpty()) {
                             auto sending = store->sendAfterUploads(text, submission, false, uploads);
                             co_await std::move(sending);
                         } else {
                             auto sending = store->send(text, submission, false);
                             co_await std::move(sending);
                         }
                     });
}

} // namespace tolvane
