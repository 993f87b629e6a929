#pragma once
// One running app per user (and demo profile): the first process listens,
// a later one hands it a link ("tolvane-desktop --open-url <url>") and
// exits. Only "tolvane:" links travel; anything else is dropped with one
// log line that does not repeat the text. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace tolvane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// The longest link that travels, in bytes.
    static constexpr qsizetype kMaxLinkBytes = 8192;

    using QObject::QObject;

    /// Starts listening as the running app; false when another app listens already.
    virtual bool listen() = 0;
    /// Hands `link` to the running app; false when none took it.
    virtual bool forward(const QString& link) = 0;

    /// Whether `text` may travel: a "tolvane:" link (exact letters) of at most `kMaxLinkBytes`.
    static bool accepts(const QString& text);

Q_SIGNALS:
    /// A link another process handed over (always accepted by `accepts`).
    void received(const QString& link);
};

} // namespace tolvane
