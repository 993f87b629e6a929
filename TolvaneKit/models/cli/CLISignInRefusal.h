#pragma once
// Why the server refused a CLI sign-in action, read from an error body.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct CLISignInRefusal {
    std::optional<QString> error;
    std::optional<QString> code;
    bool startAgain = false;

    /// Lenient: fails only when the value is not an object.
    static CLISignInRefusal fromJson(const QJsonValue& value, const QString& path = {});

    /// The refusal in an error body's text: none when the text is not a JSON
    /// object or carries no "error" text.
    static std::optional<CLISignInRefusal> from(const QString& text);

    friend bool operator==(const CLISignInRefusal&, const CLISignInRefusal&) = default;
};

} // namespace tolvane
