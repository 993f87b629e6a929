/*
 * Copies the description into the runtime_error base first, then moves the same text into its
 * member.
 */
#include "TolvaneKit/networking/TransportError.h"

namespace tolvane {

TransportError::TransportError(Kind kind, QString description, int networkCode)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_description(std::move(description))
    , m_networkCode(networkCode)
{
}

} // namespace tolvane
