#pragma once
// The model chip of a running session with a store of its own (live routes,
// 1 s polls, 1800 attempts): a `SessionModelChipButton` that presents the
// model picker in sheet mode on the same store.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class Clock;
class SessionModelChipButton;
class SessionModelStore;

class SessionModelChip final : public QWidget {
    Q_OBJECT
public:
    SessionModelChip(APIClient client, SessionConversationTarget target, Clock* clock, QWidget* parent = nullptr);
    ~SessionModelChip() override;

    SessionModelStore& store() const { return *m_store; }
    SessionModelChipButton* button() const { return m_button; }
    /// The presented picker sheet (null while closed).
    SheetWindow* sheet() const { return m_sheet.data(); }
    void presentPicker();

private:
    SessionConversationTarget m_target;
    SessionModelStore* m_store;
    SessionModelChipButton* m_button;
    QPointer<SheetWindow> m_sheet;
};

} // namespace tolvane
