#include "TolvaneMac/window/MacSessionConversationView.h"

#include "TolvaneKit/components/FocusChain.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/views/chat/ChatDockLayout.h"
#include "TolvaneKit/components/WorkingPulseSurface.h"
#include "TolvaneKit/stores/animation/WorkingPulseCoordinator.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/ConversationLiveActivity.h"
#include "TolvaneKit/views/chat/SessionChatActivityView.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"
#include "TolvaneKit/views/interaction/SessionInteractionView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneKit/views/dictation/MicLevelMeter.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressionReporter.h"
#include "TolvaneKit/views/connectors/ConnectorsSheet.h"
#include "TolvaneKit/views/google/GoogleDrivePickerSheet.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacAttachmentComposer.h"
#include "TolvaneMac/attachments/LinuxCameraPlatform.h"
#include "TolvaneMac/composer/ConversationAttachmentStaging.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QCoro::Task<QList<DictationWord>> conversationDockWords(QPointer<MacSessionConversationComposerDock> dock)
{
    if (!dock) co_return QList<DictationWord>();
    QList<DictationWord> loaded = co_await dock->loadDictationWords();
    co_return loaded;
}

} // namespace

MacSessionConversationView::MacSessionConversationView(SessionAccessTarget target, const APIClient& client,
                                                       TabSurfaceContext* context,
                                                       SessionConversationSurface::Services services,
                                                       MacSessionConversationComposerDock::Services dockServices,
                                                       MacComposerServices composerServices, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_context(context)
{
    setObjectName(QStringLiteral("session-conversation-view"));
    const SessionConversationTarget conversation{m_target.machine.rawValue, m_target.cli.rawValue, m_target.sessionID};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 6, 12, 6);
    // The session header above shows the title and the Chat/Terminal pill; this
    // bar holds only "Done selecting", and takes no room while it is hidden.
    bar->addStretch(1);
    // While the transcript holds still for a selection: the way back to following.
    auto* doneSelecting = new QPushButton(QStringLiteral("Done selecting"), this);
    doneSelecting->setObjectName(QStringLiteral("conversation-done-selecting"));
    doneSelecting->setIcon(QIcon(QPixmap::fromImage(
        SymbolIcon::symbolImage(QStringLiteral("checkmark.circle.fill"), 32, palette().color(QPalette::ButtonText)))));
    doneSelecting->setToolTip(QStringLiteral("Resume scrolling and following"));
    doneSelecting->hide();
    bar->addWidget(doneSelecting);
    m_doneSelecting = doneSelecting;
    layout->addLayout(bar);

    if (!services.gate) services.gate = dockServices.gate;
    if (!dockServices.gate) dockServices.gate = services.gate;
    if (!dockServices.clock) dockServices.clock = services.clock;
    // "Reply" on a message or an image sets the composer's reply target (its
    // bar shows above the field) and puts the caret in the field.
    if (!services.replyHandler)
        services.replyHandler = [this](const ReplyTarget& target) {
            if (!m_composer) return;
            m_composer->controller()->setReplyTarget(target);
            m_composer->textView()->setFocus(Qt::OtherFocusReason);
        };
    m_surface = new SessionConversationSurface(conversation, client, services, this);
    m_surface->setTabActive(m_context && m_context->conversationTabActive());
    connect(m_surface, &SessionConversationSurface::openTerminalRequested, this,
            &MacSessionConversationView::openTerminalRequested);
    connect(m_surface, &SessionConversationSurface::selectionModeChanged, doneSelecting, &QWidget::setVisible);
    connect(doneSelecting, &QPushButton::clicked, m_surface, [this] { m_surface->setSelectionMode(false); });

    m_dock = new MacSessionConversationComposerDock(m_surface->sharedStore(), m_target, client, dockServices, this);
    connect(m_dock, &MacSessionConversationComposerDock::terminalInput, this, &MacSessionConversationView::terminalInput);
    connect(m_dock, &MacSessionConversationComposerDock::openTerminalRequested, this,
            &MacSessionConversationView::openTerminalRequested);
    m_live = new ConversationLiveActivity(m_surface->sharedStore(), false, std::nullopt, dockServices.clock,
                                          dockServices.gate, m_dock);
    m_dock->setTranscriptEnd(m_live);

    m_layout = new ChatDockLayout(m_surface, m_dock, services.clock, this);
    connect(m_layout, &ChatDockLayout::insetChanged, m_surface->scrollView(), &ChatTranscriptScrollView::setDockInset);
    // The CLI prompt's card takes at most 0.4 of the chat's height.
    connect(m_layout, &ChatDockLayout::insetChanged, this, [this] { followChatHeights(); });
    connect(m_live, &ConversationLiveActivity::heightChanged, m_surface->scrollView(), [this] {
        // A strip opening or closing keeps the newest row in view while the reader follows.
        if (m_surface->scrollView()->follows()) m_surface->scrollView()->jumpToLatest();
    });
    layout->addWidget(m_layout, 1);
    // The composer card takes the dock's plain composer's place.
    if (m_surface->sharedStore()) {
        if (!composerServices.clock) composerServices.clock = services.clock;
        if (!composerServices.gate) composerServices.gate = dockServices.gate;
        auto* controller = new MacComposerController(
            m_target, client, m_surface->sharedStore(), [this](const QString& text) { Q_EMIT terminalInput(text); },
            composerServices, nullptr, m_dock->workspace(), this);
        m_composer = new MacComposerCard(controller, this);
        controller->setParent(m_composer);
        m_dock->setComposerCard(m_composer);
        placeComposerControls(dockServices, client);
    }

    // The background pulse: one coordinator for every pulse surface of this conversation.
    m_pulse = new WorkingPulseCoordinator(dockServices.gate, dockServices.clock, this);
    m_reduceMotion = dockServices.reduceMotion;
    if (m_reduceMotion) connect(m_reduceMotion, &ReduceMotionSetting::changed, this, [this] { syncPulse(); });
    if (SessionConversationStore* store = m_surface->sharedStore().get())
        connect(store, &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            if (field == SessionConversationStore::Field::liveStrip) syncPulse();
        });
    WorkingPulseSurface::setEnvironmentCoordinator(this, m_pulse);

    if (m_context) connect(m_context, &TabSurfaceContext::changed, this, &MacSessionConversationView::follow);
    follow();
}

MacSessionConversationView::~MacSessionConversationView()
{
    // The composer's controls hold the camera and the words cache: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void MacSessionConversationView::placeComposerControls(const MacSessionConversationComposerDock::Services& dockServices,
                                                       const APIClient& client)
{
    // The "+" menu: photos and the camera come back as results for the dock's
    // staging, "Files" is the dock's own picker, "Skills" the card's sheet.
    MacAttachmentSources::Options options;
    options.offersSkills = true;
    options.offersDrive = true;
    options.offersConnectors = true;
    options.photoPicker = dockServices.picker;
    m_camera = dockServices.camera ? dockServices.camera() : nullptr;
    if (!m_camera) m_camera = std::make_unique<LinuxCameraPlatform>();
    options.camera = m_camera.get();
    // The capture sheet goes over this tab's window.
    options.keyWindow = [this] { return window(); };
    options.clock = dockServices.clock;
    // Failed video shrinking goes to the home server's app log through the error outbox.
    auto* videoReports = new SessionVideoCompressionReporter(client, dockServices.errors, dockServices.clock, this);
    options.videoReporter = videoReports->sink();
    // Videos chosen through "Files" are shrunk and reported the same way.
    m_dock->staging()->setVideoReporter(videoReports->sink());
    auto* sources = new MacAttachmentSources(std::move(options));
    MacSessionConversationComposerDock* dock = m_dock;
    connect(sources, &MacAttachmentSources::attachmentsPicked, dock,
            [dock](const AttachmentResults& results) { dock->staging()->stage(results.items); });
    connect(sources, &MacAttachmentSources::filesRequested, dock, &MacSessionConversationComposerDock::pickFiles);
    connect(sources, &MacAttachmentSources::skillsRequested, m_composer, &MacComposerCard::showSkillsPicker);
    // "Google Drive": the picker sheet for this session; what it attaches is staged in one call.
    GoogleDrivePickerSheet::Services drive;
    drive.store.errors = dockServices.errors;
    drive.store.clock = dockServices.clock;
    drive.notifications = dockServices.notifications;
    drive.clipboard = dockServices.clipboard;
    connect(sources, &MacAttachmentSources::driveRequested, this, [this, dock, drive, client] {
        QPointer<SessionAttachmentWorkspace> workspace = dock->staging()->workspace();
        if (!workspace) return;
        GoogleDrivePickerSheet::present(workspace->target(), client, drive,
                                        [workspace](const QList<SessionAttachment>& attached) {
                                            if (workspace) workspace->stageServerAttachments(attached);
                                        },
                                        window());
    });
    // "Connectors": the sheet of what this session's agents can use, with a store of its own.
    ConnectorsSheet::Services connectors;
    connectors.errors = dockServices.errors;
    connectors.clipboard = dockServices.clipboard;
    connectors.opener = dockServices.urlOpener;
    connect(sources, &MacAttachmentSources::connectorsRequested, this,
            [this, connectors, client] { ConnectorsSheet::present(client, connectors, window()); });
    m_composer->setAttachControl(sources);

    // The microphone and its level meter beside Send. Dictation starts from
    // the application's words cache (one list per account, shared by every
    // chat), with this computer's speech driver when it has one.
    DictationWordsCache* words = dockServices.dictationWords;
    DictationEngine* engine = nullptr;
    if (dockServices.dictationDrivers) {
        if (std::unique_ptr<DictationDriver> driver = dockServices.dictationDrivers())
            engine = new DictationEngine(std::move(driver), dockServices.recorder, this);
    }
    if (!engine) engine = new StandInDictationEngine(this);
    m_dictation = engine;
    m_dock->followDictation(engine);
    MacAttachmentTextView* field = m_composer->textView();
    ChatDictationButton::Binding binding;
    // Dictated text is the draft's text: the field applies it and takes the
    // caret dictation published for it. Reading the text first sends the
    // caret report typing left waiting, so words go where the owner put the caret.
    MacComposerCard* card = m_composer;
    binding.text = [card, field] {
        card->field()->reportCaretNow();
        return field->toPlainText();
    };
    binding.setText = [card](const QString& text) { card->setDraftText(text); };
    binding.cache = words;
    binding.clock = dockServices.clock;
    binding.nowNs = [] { return DictationCaretHint::uptimeNs(); };
    if (words) {
        // A start refreshes the words through the dock, which shows a failure.
        QPointer<MacSessionConversationComposerDock> dock = m_dock;
        binding.refreshWords = [dock] { return conversationDockWords(dock); };
    }
    // Sending stops dictation first: the draft goes as it reads now.
    connect(m_composer, &MacComposerCard::sendPressed, engine, &DictationEngine::stop);
    auto* dictation = new QWidget;
    auto* row = new QHBoxLayout(dictation);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The button first, then the meter, then (the card's) Send.
    auto* button = new ChatDictationButton(engine, std::move(binding), dictation);
    if (words) {
        // Every press starts from the cache as it is now: words saved in
        // Settings or loaded by another chat count at once.
        button->setWords(words->words());
        connect(button, &ChatDictationButton::aboutToStart, button, [button, words] { button->setWords(words->words()); });
    }
    connect(m_dock, &MacSessionConversationComposerDock::dictationWordsLoaded, button, &ChatDictationButton::setWords);
    row->addWidget(button);
    auto* meter = new MicLevelMeter(dictation);
    meter->follow(engine, dockServices.clock);
    row->addWidget(meter);
    if (ReduceMotionSetting* reduce = dockServices.reduceMotion) {
        button->setReduceMotion(reduce->enabled());
        meter->setReduceMotion(reduce->enabled());
        connect(reduce, &ReduceMotionSetting::changed, button, &ChatDictationButton::setReduceMotion);
        connect(reduce, &ReduceMotionSetting::changed, meter, &MicLevelMeter::setReduceMotion);
    }
    m_composer->setDictationControl(dictation);
}

void MacSessionConversationView::stopDictation()
{
    if (m_dictation && (m_dictation->isRecording() || m_dictation->isStarting())) m_dictation->stop();
}

bool MacSessionConversationView::focusNextPrevChild(bool next)
{
    // Rows are made as they scroll into view, after the composer: the window's
    // chain would put their buttons after it.
    QWidget* transcript = m_surface->scrollView();
    QList<QWidget*> order;
    if (FocusChain::takesTab(transcript)) order.append(transcript);
    order += FocusChain::byPosition(FocusChain::inChainOrder(transcript), transcript);
    for (QWidget* widget : FocusChain::inChainOrder(this))
        if (!order.contains(widget)) order.append(widget);
    return FocusChain::step(this, order, next) || QWidget::focusNextPrevChild(next);
}

SessionConversationStore* MacSessionConversationView::store() const
{
    return m_surface->store();
}

QLineEdit* MacSessionConversationView::sendField() const
{
    return m_dock->sendField();
}

QLabel* MacSessionConversationView::noticeLine() const
{
    return m_dock->noticeLine();
}

void MacSessionConversationView::followChatHeights()
{
    if (SessionInteractionView* prompts = m_dock->interactionView())
        prompts->setChatHeights(double(m_layout->height()), double(m_dock->height()));
}

void MacSessionConversationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followChatHeights();
    // An expanded composer card takes 55 % of the tab; the transcript keeps the rest.
    if (m_composer) {
        MacComposerController* c = m_composer->controller();
        const double card = 0.55 * double(height());
        c->setExpandedEditorHeight(std::max(0.0, card - std::max(c->fitHeight() - c->editorHeight(), 0.0)));
    }
}

void MacSessionConversationView::follow()
{
    const bool active = !m_context || m_context->conversationTabActive();
    m_surface->setTabActive(m_context && m_context->conversationTabActive());
    m_layout->setTabActive(active);
    const bool chatShown = !m_context || m_context->chatTranscriptShown();
    const bool surfaceVisible = !m_context || m_context->workingSurfaceVisible();
    m_live->setSurfaceFlags(active, chatShown, surfaceVisible);
    m_dock->activityView()->indicator()->setSurfaceFlags(active, chatShown, surfaceVisible);
    if (SessionInteractionView* prompts = m_dock->interactionView()) prompts->setTabActive(active);
    m_surfaceActive = active && chatShown && surfaceVisible;
    syncPulse();
}

void MacSessionConversationView::syncPulse()
{
    if (!m_pulse) return;
    const bool working = m_live && m_live->isWorking();
    const bool reduce = m_reduceMotion && m_reduceMotion->enabled();
    m_pulse->configure(working, m_surfaceActive, reduce);
}

void MacSessionConversationView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pulse)
        m_pulse->setMounted(true, m_live && m_live->isWorking(), m_surfaceActive,
                            m_reduceMotion && m_reduceMotion->enabled());
}

void MacSessionConversationView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_pulse)
        m_pulse->setMounted(false, m_live && m_live->isWorking(), m_surfaceActive,
                            m_reduceMotion && m_reduceMotion->enabled());
}

} // namespace tolvane
