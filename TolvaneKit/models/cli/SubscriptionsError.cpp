/*
 * Stores the code and message, plus a std::string copy that backs the pointer returned by what().
 */
#include "TolvaneKit/models/cli/SubscriptionsError.h"

namespace tolvane {

// m_what reads the member m_message, since the parameter is already moved from; m_message must
// stay declared before it.
SubscriptionsError::SubscriptionsError(QString code, QString message)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

} // namespace tolvane
