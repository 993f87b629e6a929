#pragma once
// Inserting an attachment reference into a terminal that is not this
// session's open, writable and connected terminal.

#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class TerminalAttachmentError : public std::runtime_error {
public:
    enum class Case { unavailable };

    static TerminalAttachmentError unavailable() { return TerminalAttachmentError(Case::unavailable); }

    Case kind() const { return m_case; }
    /// The user text.
    QString errorDescription() const
    {
        return QStringLiteral("Open this exact session in a writable, connected terminal before inserting. "
                              "The uploaded attachment is retained.");
    }

private:
    explicit TerminalAttachmentError(Case c) : std::runtime_error("terminal unavailable"), m_case(c) {}
    Case m_case;
};

} // namespace tolvane
