/*
 * Passes jump requests straight from the sender to the current subscribers by a Qt signal, with
 * the publisher as a guarded, non-owning handle on the channel.
 */
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"

namespace tolvane {

QMetaObject::Connection RailQuestionJumpPublisher::sink(QObject* context, Handler handler) const
{
    if (!m_navigation || !context || !handler) return {};
    // Direct: the request reaches the subscriber before `jump` returns.
    return QObject::connect(m_navigation.data(), &RailQuestionNavigation::requested, context,
                            [handler = std::move(handler)](const RailQuestionJumpRequest& request) { handler(request); },
                            Qt::DirectConnection);
}

RailQuestionNavigation::RailQuestionNavigation(QObject* parent) : QObject(parent) {}

void RailQuestionNavigation::jump(const QString& eventID, const QString& sourceID)
{
    // The request is a temporary that dies after the emit, so a handler that needs it later must
    // copy it.
    Q_EMIT requested(RailQuestionJumpRequest(eventID, sourceID));
}

} // namespace tolvane
