#pragma once
// "Show helper messages": how messages from other sessions and helpers show
// in transcripts (Collapsed, Expanded, Hidden), one segment each. It shows
// what the account profile store holds and saves a choice through it with a
// patch of only `helperMessages`; the store shows the change at once and
// puts the old one back when the save fails. Disabled without a store or a
// profile, and while a save runs.

#include "TolvaneKit/models/chat/HelperMessagesMode.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QButtonGroup;
class QPushButton;

namespace tolvane {

class AccountProfileStore;

class HelperMessagesSetting final : public QWidget {
    Q_OBJECT
public:
    explicit HelperMessagesSetting(AccountProfileStore* store, QWidget* parent = nullptr);

    /// The mode shown (collapsed without a store or profile).
    HelperMessagesMode shownMode() const;
    bool pickerEnabled() const;
    QPushButton* segment(HelperMessagesMode mode) const;
    /// The owner picks a segment.
    void choose(HelperMessagesMode mode);

private:
    void refresh();

    QPointer<AccountProfileStore> m_store;
    QWidget* m_picker;
    QButtonGroup* m_group;
    QList<QPushButton*> m_segments;
};

} // namespace tolvane
