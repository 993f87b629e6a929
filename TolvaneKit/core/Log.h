#pragma once
// Failure logging. Every failure is one line prefixed "DROVANIX ". Lines also
// go to any installed capture (tests). Never pass secrets here.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tolvane::Log {

inline constexpr const char* kFailurePrefix = "DROVANIX ";

/// Writes "DROVANIX <text>" as one warning line.
void failure(const QString& text);
/// Writes `text` as one warning line exactly as given (for lines whose
/// prefix is fixed elsewhere).
void line(const QString& text);
/// Writes an informational line with the given category.
void info(const QString& category, const QString& text);

/// Collects every line logged while it lives (thread-safe). Nestable.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    QStringList lines() const;
    bool contains(const QString& needle) const;
};

} // namespace tolvane::Log
