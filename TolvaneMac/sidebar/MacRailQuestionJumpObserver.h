#pragma once
// Joins the session side panel to the conversation surface it wraps: every
// jump request sent on the channel of the surface's host reaches the
// surface's jump handler unchanged, one call per request, in the order
// sent; nothing is filtered, merged or de-duplicated. A surface that no
// host wraps gets no requests. The observer is a child of the view it is
// applied to, so its subscription ends with that view.

#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class MacRailQuestionJumpObserver final : public QObject {
    Q_OBJECT
public:
    using Handler = RailQuestionJumpPublisher::Handler;

    /// Applies the observer to `content`: subscribes `onJump` to the channel
    /// in `content`'s environment (its host's, or its nearest wrapped
    /// ancestor's), as it stands now.
    MacRailQuestionJumpObserver(QWidget* content, Handler onJump);

    /// The channel followed; none when no host wraps the content.
    RailQuestionNavigation* navigation() const { return m_navigation; }

private:
    QPointer<RailQuestionNavigation> m_navigation;
};

} // namespace tolvane
