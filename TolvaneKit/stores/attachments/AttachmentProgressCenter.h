#pragma once
// The process-wide board of upload progress and failure marks, keyed by the
// upload's local id, for views that only know a sent message. Main thread.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class AttachmentProgressCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static AttachmentProgressCenter& shared();

    const QHash<QString, double>& progress() const { return m_progress; }
    const QSet<QString>& failed() const { return m_failed; }

    /// Keeps the highest value (at most 1); clears the id's failure mark.
    void update(const QString& id, double progress);
    void fail(const QString& id);
    void clear(const QString& id);
    double value(const std::optional<QString>& id) const;
    bool didFail(const std::optional<QString>& id) const;

Q_SIGNALS:
    void changed();

private:
    QHash<QString, double> m_progress;
    QSet<QString> m_failed;
};

} // namespace tolvane
