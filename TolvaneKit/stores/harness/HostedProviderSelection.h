#pragma once
// The owner's hosted model provider (the service behind OpenCode's hosted
// models): the value shown, the value the server last confirmed, whether a
// read or save was confirmed, and the last failure text. It does no
// networking itself: the read and save steps are given at construction.
// Every confirmed value also goes to the process-wide hosted-provider
// setting of the CLI marks. Main thread; `changed` only on real changes.

#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class HostedProviderSelection : public QObject {
    Q_OBJECT
public:
    /// {"provider": text}, the answer of both steps and the body of a save.
    struct Choice {
        QString provider;
        static Choice fromJson(const QJsonValue& value, const QString& path = {});
        QByteArray toJsonBytes() const;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    using Load = std::function<QCoro::Task<Choice>()>;
    using Save = std::function<QCoro::Task<Choice>(QString provider)>;

    HostedProviderSelection(Load load, Save save, QObject* parent = nullptr);

    const QString& provider() const { return m_provider; }
    const QString& saved() const { return m_saved; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& error() const { return m_error; }

    /// The picker's edit of the shown value (a pick before `choose`).
    void setProvider(const QString& provider);
    /// Reads the server's choice; never throws.
    QCoro::Task<void> refresh();
    /// Saves `key` when a read was confirmed and it differs from the
    /// confirmed value; never throws.
    QCoro::Task<void> choose(QString key);

Q_SIGNALS:
    void changed();

private:
    void apply(const Choice& choice);
    void setError(std::optional<QString> error);

    Load m_load;
    Save m_save;
    QString m_provider = QStringLiteral("nanogpt");
    QString m_saved = QStringLiteral("nanogpt");
    bool m_loaded = false;
    std::optional<QString> m_error;
};

} // namespace tolvane
