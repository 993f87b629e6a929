/*
 * Sets up a flat, full-width button once in its constructor; what a click does is left to whoever
 * connects to it.
 */
#include "TolvaneKit/views/chat/ChatLoadEarlierButton.h"

#include "TolvaneKit/models/chat/ChatTranscriptWindow.h"

namespace tolvane {

ChatLoadEarlierButton::ChatLoadEarlierButton(QWidget* parent)
    : QPushButton(QStringLiteral("↑  Load earlier messages"), parent)
{
    setObjectName(QStringLiteral("chat-load-earlier"));
    setAccessibleName(QStringLiteral("Load earlier messages"));
    // Built from the page size constant, so the number in the hint follows it.
    const QString hint = QStringLiteral("Shows %1 more messages above").arg(ChatTranscriptWindow::pageSize);
    setAccessibleDescription(hint);
    setToolTip(hint);
    setFlat(true);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

} // namespace tolvane
