#pragma once
// The single running app over a local socket in the user's runtime folder
// ("tolvane-desktop.sock", "tolvane-desktop-demo.sock" for the demo
// profile), which only this user can open (mode 0600). A socket left by a
// process that died is replaced. A link is one line of UTF-8; the receiver
// reads at most `kMaxLinkBytes` and drops what `accepts` refuses.

#include "TolvaneKit/platform/SingleInstance.h"

class QLocalServer;

namespace tolvane {

class LocalSocketSingleInstance : public SingleInstance {
    Q_OBJECT
public:
    /// `path`: the socket's full path.
    explicit LocalSocketSingleInstance(QString path, QObject* parent = nullptr);
    ~LocalSocketSingleInstance() override;

    /// The runtime folder's socket for the normal or the demo profile.
    static QString defaultPath(bool demo);

    bool listen() override;
    bool forward(const QString& link) override;
    const QString& path() const { return m_path; }

private:
    void accept();

    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace tolvane
