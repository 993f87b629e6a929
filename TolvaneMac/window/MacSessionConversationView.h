#pragma once
// A session's conversation tab: a title line with "Terminal" over the
// conversation frame (`ChatDockLayout`): the session's live transcript
// (`SessionConversationSurface`) fills it and the composer dock is pinned to
// its bottom (the live terminal strip, the activity line, notices, upload
// chips and the composer). The transcript's store runs only while the tab's
// context says the conversation tab is in front (and the surface is shown
// and the application active); a text starting with "/" goes out through
// `terminalInput`, "Terminal" and a row's "Open terminal" through
// `openTerminalRequested`. While the session's agent works, the view's pulse
// coordinator tints every working-pulse surface inside it (the dock, its chip
// rows, solid glass rows) in one shared cycle; it holds while the owner
// types and fades when work stops.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

class ChatDockLayout;
class ConversationLiveActivity;
class DictationEngine;
class MacCameraPlatform;
class MacComposerCard;
class SessionConversationStore;
class ReduceMotionSetting;
class TabSurfaceContext;
class WorkingPulseCoordinator;

class MacSessionConversationView : public QWidget {
    Q_OBJECT
public:
    MacSessionConversationView(SessionAccessTarget target, const APIClient& client, TabSurfaceContext* context,
                               SessionConversationSurface::Services services = {},
                               MacSessionConversationComposerDock::Services dockServices = {},
                               MacComposerServices composerServices = {}, QWidget* parent = nullptr);
    ~MacSessionConversationView() override;

    const SessionAccessTarget& target() const { return m_target; }
    SessionConversationSurface* surface() const { return m_surface; }
    /// None when no conversation store could be made.
    SessionConversationStore* store() const;
    MacSessionConversationComposerDock* dock() const { return m_dock; }
    ChatDockLayout* dockLayout() const { return m_layout; }
    ConversationLiveActivity* liveActivity() const { return m_live; }
    /// The dock's plain composer field (null while a composer card is set).
    QLineEdit* sendField() const;
    QLabel* noticeLine() const;
    /// The composer under the transcript (none without a conversation store).
    MacComposerCard* composer() const { return m_composer; }
    /// The chat's dictation (null without a composer card).
    DictationEngine* dictation() const { return m_dictation; }
    /// Ends a running dictation and releases the microphone.
    void stopDictation();
    /// The background pulse of this conversation's surfaces.
    WorkingPulseCoordinator* pulse() const { return m_pulse; }
    /// "Done selecting", shown only while the transcript is in selection mode.
    QPushButton* doneSelectingButton() const { return m_doneSelecting; }

Q_SIGNALS:
    void terminalInput(const QString& text);
    void openTerminalRequested();

private:
    void follow();
    void followChatHeights();
    /// Feeds the pulse coordinator the working flag, the surface flags and Reduce Motion.
    void syncPulse();

    SessionAccessTarget m_target;
    TabSurfaceContext* m_context;
    SessionConversationSurface* m_surface = nullptr;
    MacSessionConversationComposerDock* m_dock = nullptr;
    ChatDockLayout* m_layout = nullptr;
    ConversationLiveActivity* m_live = nullptr;
    MacComposerCard* m_composer = nullptr;
    QPushButton* m_doneSelecting = nullptr;
    WorkingPulseCoordinator* m_pulse = nullptr;
    QPointer<ReduceMotionSetting> m_reduceMotion;
    bool m_surfaceActive = false;
    std::unique_ptr<MacCameraPlatform> m_camera;
    DictationEngine* m_dictation = nullptr;

    void placeComposerControls(const MacSessionConversationComposerDock::Services& dockServices, const APIClient& client);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// Tab walks the transcript, its rows' buttons top to bottom, then the composer.
    bool focusNextPrevChild(bool next) override;
};

} // namespace tolvane
