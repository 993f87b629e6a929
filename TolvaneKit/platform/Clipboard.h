#pragma once
// The desktop clipboard, as plain text.

#include <QtCore/QString>

namespace tolvane {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace tolvane
