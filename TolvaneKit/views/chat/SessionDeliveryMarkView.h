#pragma once
// The line under an owner message: the live send progress line while it is
// on its way, else the mark's text ("✓ Delivered", "Not sent", …) in its
// colour, and after a failure the buttons given: "Send again" (not
// delivered), "Try again" (not sent) and "Edit" (either).

#include "TolvaneKit/models/presentation/SessionDeliveryMark.h"
#include "TolvaneKit/views/chat/ChatAsyncAction.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class AttachmentProgressCenter;
class Clock;
class OutgoingSendProgress;
class OutgoingSendProgressLine;

/// The buttons a delivery mark may offer (absent: not offered).
struct SessionDeliveryMarkActions {
    ChatAsyncAction sendAgain;
    ChatAsyncAction tryAgain;
    std::function<void()> edit;
};
/// Where the send progress line reads from (null: the shared ones, the system clock).
struct SessionDeliveryMarkSources {
    OutgoingSendProgress* sends = nullptr;
    AttachmentProgressCenter* center = nullptr;
    Clock* clock = nullptr;
};

class SessionDeliveryMarkView final : public QWidget {
    Q_OBJECT
public:
    using Actions = SessionDeliveryMarkActions;
    using Sources = SessionDeliveryMarkSources;

    SessionDeliveryMarkView(const SessionDeliveryMark& mark, Actions actions, Sources sources = {},
                            QWidget* parent = nullptr);

    /// The receipt's client event id, else the receipt event's own.
    static std::optional<QString> sendKey(const SessionDeliveryMark& mark);
    /// The mark's text as shown (empty while the progress line takes its place).
    QString shownLabel() const;
    OutgoingSendProgressLine* progressLine() const { return m_progress; }

private:

    SessionDeliveryMark m_mark;
    QLabel* m_label;
    OutgoingSendProgressLine* m_progress = nullptr;
};

} // namespace tolvane
