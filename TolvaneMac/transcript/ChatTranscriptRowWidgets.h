#pragma once
// The widgets of a conversation transcript's rows, one type per row kind:
// the earlier section ("Load earlier messages", "Loading earlier…", the
// retry after a failure, "Start of conversation"), the history notice, the
// jump failure, the empty state, event rows and tool-activity groups.
// Recycled by the scroll view per kind; bound from the transcript model.

#include "TolvaneKit/views/chat/ChatTranscriptRowProvider.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QUrl;

namespace tolvane {

struct ChatContext;
class ChatTranscriptModel;
class MacSessionConversationRowActions;

class ChatTranscriptRowWidgets final : public QObject, public ChatTranscriptRowProvider {
    Q_OBJECT
public:
    ChatTranscriptRowWidgets(const ChatTranscriptModel* model, std::shared_ptr<const ChatContext> context,
                             MacSessionConversationRowActions* actions, QObject* parent = nullptr);

    int kindOf(const QModelIndex& index) const override;
    QWidget* create(int kind, QWidget* parent) override;
    void bind(QWidget* widget, const QModelIndex& index) override;
    int estimateHeight(const QModelIndex& index, int width) const override;
    void setHighlighted(QWidget* widget, bool highlighted) override;

Q_SIGNALS:
    /// "Load earlier messages" or the retry after a failed load.
    void loadEarlierRequested();
    /// A row changed its own height (an activity chip opened or closed).
    void rowResized(const QString& id);

private:
    std::function<void(const QUrl&)> openURL() const;

    const ChatTranscriptModel* m_model;
    std::shared_ptr<const ChatContext> m_context;
    MacSessionConversationRowActions* m_actions;
};

} // namespace tolvane
