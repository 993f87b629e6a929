#pragma once
// Thrown instead of writing a settings body that carries a malformed model id.

#include <QtCore/QString>

#include <exception>
#include <optional>
#include <string>

namespace tolvane {

class InvalidModelIDError : public std::exception {
public:
    /// `cli` is the CLI key the model belongs to, none for the dozozaziviz.
    InvalidModelIDError(std::optional<QString> cli, QString modelID);

    const std::optional<QString>& cli() const { return m_cli; }
    const QString& modelID() const { return m_modelID; }
    /// "The model id “…” for <cli> is not valid." (without "for <cli>" when
    /// there is no CLI).
    const QString& errorDescription() const { return m_text; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::optional<QString> m_cli;
    QString m_modelID;
    QString m_text;
    std::string m_what;
};

} // namespace tolvane
