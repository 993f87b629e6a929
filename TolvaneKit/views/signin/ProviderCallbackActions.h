#pragma once
// The last step of a provider sign-in: the callback address (or, without
// one, the flow's instruction) with "Copy callback", "View full callback"
// and, for an address with a session and a client, "Send to waiting CLI",
// which posts it once per press to "/api/home/auth/callback".
//
// Only an answer with "ok": true counts as delivered (the copy button turns
// to "Copied"); "ok": false, an answer without "ok" and every failure write
// one log line and change nothing on screen. The address never reaches a
// log line.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class Clipboard;
class SignInActionRow;
class TNPillButton;

class ProviderCallbackActions final : public QWidget {
    Q_OBJECT
public:
    /// Address form.
    ProviderCallbackActions(QString address, std::optional<APIClient> client,
                            std::optional<SessionConversationTarget> target, Clipboard* clipboard,
                            QWidget* parent = nullptr);
    /// Instruction form: copy and read only.
    static ProviderCallbackActions* instruction(QString message, Clipboard* clipboard, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    bool isURL() const { return m_isURL; }
    bool copied() const { return m_copied; }
    TNPillButton* copyButton() const { return m_copy; }
    TNPillButton* fullButton() const { return m_full; }
    /// None in the instruction form or without a client and a session.
    TNPillButton* sendButton() const { return m_send; }
    QLabel* instructionLine() const { return m_instruction; }

    void copy();
    void send();

Q_SIGNALS:
    /// A send ended: delivered only for "ok": true.
    void deliveryFinished(bool delivered);

private:
    ProviderCallbackActions(QString text, bool isURL, std::optional<APIClient> client,
                            std::optional<SessionConversationTarget> target, Clipboard* clipboard, QWidget* parent);
    void markCopied();

    QString m_text;
    bool m_isURL;
    std::optional<APIClient> m_client;
    std::optional<SessionConversationTarget> m_target;
    Clipboard* m_clipboard;
    bool m_copied = false;
    QLabel* m_instruction;
    TNPillButton* m_copy;
    TNPillButton* m_full;
    TNPillButton* m_send = nullptr;
};

} // namespace tolvane
