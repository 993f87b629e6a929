#pragma once
// The text of one message, readable: its blocks (markdown, or an HTML reply
// where allowed), each indented 18 points per list depth. A click on a file
// link of the session's machine opens the file preview; every other link
// goes to the link router, which opens web and mail links outside, routes
// the app's own links and refuses the rest (a quiet notice says so).

#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;

namespace tolvane {

struct ChatContext;

class MacSessionReadableContent final : public QWidget {
    Q_OBJECT
public:
    static constexpr int indentPerDepth = 18;

    MacSessionReadableContent(const QString& content, const std::optional<SessionConversationTarget>& target,
                              bool allowFilePaths, bool html, std::shared_ptr<const ChatContext> context,
                              bool userOutline = false, QWidget* parent = nullptr);

    /// The path of a file link ("tolvane-file://open?path=…"), when it is one.
    static std::optional<QString> filePath(const QUrl& url);
    /// Decides what a clicked link does (see the class comment).
    void activate(const QUrl& url);

Q_SIGNALS:
    /// A file preview was opened for this path.
    void filePreviewOpened(const QString& path);

private:
    std::optional<SessionConversationTarget> m_target;
    bool m_allowFilePaths;
    std::shared_ptr<const ChatContext> m_context;
    /// The quiet notice of a refused link, made when one is refused.
    QLabel* m_notice = nullptr;
};

} // namespace tolvane
