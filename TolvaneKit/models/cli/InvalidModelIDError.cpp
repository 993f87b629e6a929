/*
 * Composes the sentence once, in the constructor, and keeps it as QString and std::string, because
 * what() returns a pointer that must stay valid after the call.
 */
#include "TolvaneKit/models/cli/InvalidModelIDError.h"

namespace tolvane {

InvalidModelIDError::InvalidModelIDError(std::optional<QString> cli, QString modelID)
    : m_cli(std::move(cli))
    , m_modelID(std::move(modelID))
{
    m_text = QStringLiteral("The model id \u201C") + m_modelID + QStringLiteral("\u201D");
    if (m_cli) m_text += QStringLiteral(" for ") + *m_cli;
    m_text += QStringLiteral(" is not valid.");
    m_what = m_text.toStdString();
}

} // namespace tolvane
