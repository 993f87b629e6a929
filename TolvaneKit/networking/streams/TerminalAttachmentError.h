#pragma once
// Errors of typing attachment references into a terminal: a receipt that does
// not prove the file belongs to this exact session, and a terminal that is not
// this session's open, writable and connected terminal.

#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class TerminalAttachmentError : public std::runtime_error {
public:
    enum class Case { invalidReceipt, unavailable };

    static TerminalAttachmentError unavailable() { return TerminalAttachmentError(Case::unavailable); }
    static TerminalAttachmentError invalidReceipt() { return TerminalAttachmentError(Case::invalidReceipt); }

    Case kind() const { return m_case; }
    /// The user text.
    QString errorDescription() const
    {
        if (m_case == Case::invalidReceipt)
            return QStringLiteral("The attachment receipt did not match this exact session and private Server path. "
                                  "Nothing was inserted.");
        return QStringLiteral("Open this exact session in a writable, connected terminal before inserting. "
                              "The uploaded attachment is retained.");
    }
    friend bool operator==(const TerminalAttachmentError& a, const TerminalAttachmentError& b) { return a.m_case == b.m_case; }

private:
    explicit TerminalAttachmentError(Case c)
        : std::runtime_error(c == Case::unavailable ? "terminal unavailable" : "invalid attachment receipt"), m_case(c)
    {
    }
    Case m_case;
};

} // namespace tolvane
