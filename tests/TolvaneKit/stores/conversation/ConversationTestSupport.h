/*
 * Keeps a conversation's pending sends in a plain list, so a store can begin, finish, fail, edit
 * and retry a message without a draft file on disk. A send enters through beginSend as "sending",
 * leaves through finishOutbox or editOutbox, and stays as "failed" after markOutbox until a retry
 * or an edit takes it up. Calls that tests check afterwards are recorded beside the list. The
 * event builders count seconds from one fixed base, so a test orders its rows by small offsets.
 */
#pragma once
// Shared pieces of the conversation store tests: an in-memory outbox and
// event builders.

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace tolvane::test {

class MemoryOutbox final : public SessionConversationOutbox {
public:
    QList<SessionDraftSubmission> entries;
    QStringList finished;
    QList<QPair<QString, QString>> marked;
    int reconciles = 0;

    QList<SessionDraftSubmission> outbox() const override { return entries; }
    void finishOutbox(const QString& requestID) override
    {
        // The id is recorded even when no entry matches, so `finished` tells which calls came, not
        // which entries were removed.
        finished.append(requestID);
        entries.removeIf([&](const SessionDraftSubmission& e) { return e.requestID == requestID; });
    }
    void markOutbox(const QString& requestID, const QString& failure, bool serverClaimed) override
    {
        // An unknown id is recorded too but changes no entry. The serverClaimed value set below
        // decides later whether retryEntry keeps the id or makes a new one.
        marked.append(qMakePair(requestID, failure));
        for (SessionDraftSubmission& e : entries) {
            if (e.requestID == requestID) {
                e.state = QStringLiteral("failed");
                e.failure = failure;
                e.serverClaimed = serverClaimed;
            }
        }
    }
    void reconcile(const QList<SessionConversationReceipt>&) override { ++reconciles; }

    // The composer side, in memory.
    QString composerText;
    // One-shot: the next beginSend throws before it touches `entries` or `composerText`, and the
    // one after it works again.
    bool failNextBegin = false;
    void beginSend(const SessionDraftSubmission& submission, const QList<SessionAttachment>& staged,
                   const QString& sentText, const std::optional<QString>& inputMode) override
    {
        if (failNextBegin) {
            failNextBegin = false;
            throw std::runtime_error("disk full");
        }
        SessionDraftSubmission e = submission;
        e.sentText = sentText;
        e.inputMode = inputMode;
        e.state = QStringLiteral("sending");
        e.failure.reset();
        // An empty staged list keeps the attachments that the submission brought along.
        if (!staged.isEmpty()) e.stagedAttachments = staged;
        // Beginning again under the same id replaces the old entry and moves it to the end of the
        // list.
        entries.removeIf([&](const SessionDraftSubmission& x) { return x.requestID == e.requestID; });
        entries.append(e);
        // Compared with the submitted text, not the sent one, so anything typed since the
        // submission stays in the composer.
        if (composerText == submission.text) composerText.clear();
    }
    std::optional<Edited> editOutbox(const QString& requestID) override
    {
        // Copied before the removal. An entry without sentText is removed as well, though the
        // caller then gets nullopt.
        const std::optional<SessionDraftSubmission> found = entry(requestID);
        entries.removeIf([&](const SessionDraftSubmission& x) { return x.requestID == requestID; });
        if (!found || !found->sentText) return std::nullopt;
        return Edited{*found->sentText, found->stagedAttachments.value_or(QList<SessionAttachment>{})};
    }
    void restoreToComposer(const QString& text) override
    {
        composerText = composerText.isEmpty() ? text : composerText + QLatin1Char('\n') + text;
    }
    std::optional<SessionDraftSubmission> retryEntry(const QString& requestID) override
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            SessionDraftSubmission& e = entries[i];
            if (e.requestID != requestID || !e.sentText) continue;
            // A claimed id is already known to the server, so "c-1" becomes "retry-c-1" with
            // retryOf "c-1" at the end of the list. An unclaimed entry keeps its id and its place.
            if (e.serverClaimed.value_or(false)) {
                SessionDraftSubmission copy = e;
                copy.requestID = QStringLiteral("retry-") + requestID;
                copy.retryOf = requestID;
                copy.state = QStringLiteral("sending");
                copy.failure.reset();
                copy.serverClaimed.reset();
                entries.removeAt(i);
                entries.append(copy);
                return copy;
            }
            e.state = QStringLiteral("sending");
            e.failure.reset();
            return e;
        }
        return std::nullopt;
    }
    SessionAttachmentWorkspace& attachments() override
    {
        // Built on first use, in this order, because each object is handed a raw pointer to the
        // one before it. The target is fixed, whatever target the store under test has.
        if (!m_attachments) {
            m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
            m_prefs = std::make_unique<Preferences>(m_settings.get());
            m_attachments = std::make_unique<SessionAttachmentWorkspace>(
                SessionConversationTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("conv-1")},
                m_prefs.get());
        }
        return *m_attachments;
    }

    // Puts an entry in place as if an earlier run had left it, without going through beginSend or
    // touching the composer.
    void add(const QString& requestID, const QString& text)
    {
        SessionDraftSubmission s;
        s.requestID = requestID;
        s.text = text;
        s.sentText = text;
        s.state = QStringLiteral("sending");
        entries.append(s);
    }

private:
    // Destruction runs in reverse, so the workspace goes before the preferences it points to, and
    // the folder goes last.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<SessionAttachmentWorkspace> m_attachments;
};

inline QString conversationTime(int second)
{
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + second, Qt::UTC).toString(Qt::ISODate);
}

inline SessionConversationEvent conversationEvent(const QString& id, int second,
                                                  const QString& type = QStringLiteral("assistant.output"),
                                                  const QString& content = QStringLiteral("text"))
{
    SessionConversationEvent e;
    e.eventID = id;
    e.at = conversationTime(second);
    e.type = type;
    e.source = QStringLiteral("native");
    e.content = content;
    return e;
}

inline QJsonObject conversationEventJson(const QString& id, int second,
                                         const QString& type = QStringLiteral("assistant.output"),
                                         const QString& content = QStringLiteral("text"))
{
    // Goes through conversationEvent, so the same arguments give the same event in both forms.
    return conversationEvent(id, second, type, content).toJson();
}

} // namespace tolvane::test
