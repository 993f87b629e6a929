#pragma once
// The composer text taken at a send: the composer may be cleared afterwards
// only when it still holds exactly that text.

#include <QtCore/QString>

namespace tolvane {

struct SessionSendDraftSnapshot {
    QString submitted;

    explicit SessionSendDraftSnapshot(QString text)
        : submitted(std::move(text))
    {
    }

    bool canClear(const QString& current) const { return current == submitted; }
    bool canClear(const QString& current, const QString& persistedDraft) const
    {
        return current == submitted && persistedDraft == submitted;
    }
};

} // namespace tolvane
