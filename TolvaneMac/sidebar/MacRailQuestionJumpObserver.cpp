/*
 * Finds the content's question navigation channel once, at construction, and subscribes the jump
 * handler to it.
 */
#include "TolvaneMac/sidebar/MacRailQuestionJumpObserver.h"

#include "TolvaneKit/views/rail/RailHost.h"

#include <QtWidgets/QWidget>

namespace tolvane {

MacRailQuestionJumpObserver::MacRailQuestionJumpObserver(QWidget* content, Handler onJump)
    : QObject(content)
    , m_navigation(RailHost::railQuestionNavigation(content))
{
    setObjectName(QStringLiteral("rail-question-jump-observer"));
    // Without a channel an empty publisher stands in, so subscribing needs no separate case.
    const RailQuestionJumpPublisher jumps =
        m_navigation ? m_navigation->requestPublisher() : RailQuestionJumpPublisher::empty();
    jumps.sink(this, std::move(onJump));
}

} // namespace tolvane
