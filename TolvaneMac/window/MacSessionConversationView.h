#pragma once
// A session's conversation tab: a title line with "Terminal", the session's
// live transcript (`SessionConversationSurface`) and, under it, the one-line
// send bar until the composer takes its place. The transcript's store runs
// only while the tab's context says the conversation tab is in front (and
// the surface is shown and the application active); a text starting with
// "/" goes out through `terminalInput`, "Terminal" and a row's
// "Open terminal" through `openTerminalRequested`.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;

namespace tolvane {

class ConversationSendBar;
class MacComposerCard;
class SessionConversationStore;
class TabSurfaceContext;

class MacSessionConversationView : public QWidget {
    Q_OBJECT
public:
    MacSessionConversationView(SessionAccessTarget target, const APIClient& client, TabSurfaceContext* context,
                               SessionConversationSurface::Services services = {}, QWidget* parent = nullptr,
                               MacComposerServices composerServices = {});

    const SessionAccessTarget& target() const { return m_target; }
    SessionConversationSurface* surface() const { return m_surface; }
    /// None when no conversation store could be made.
    SessionConversationStore* store() const;
    ConversationSendBar* sendBar() const { return m_sendBar; }
    QLineEdit* sendField() const;
    QLabel* noticeLine() const;
    /// The composer under the transcript (none without a conversation store).
    MacComposerCard* composer() const { return m_composer; }

Q_SIGNALS:
    void terminalInput(const QString& text);
    void openTerminalRequested();

private:
    void follow();

    SessionAccessTarget m_target;
    TabSurfaceContext* m_context;
    SessionConversationSurface* m_surface = nullptr;
    ConversationSendBar* m_sendBar = nullptr;
    MacComposerCard* m_composer = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace tolvane
