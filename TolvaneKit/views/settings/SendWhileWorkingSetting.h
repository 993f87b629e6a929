#pragma once
// "When the AI is working, Send:": what a message sent while the CLI is
// still on a turn does, "Steer" (typed into the running turn) or "Queue"
// (held until the turn ends). The choice is the account profile's
// `sendWhileWorking`, so it follows the owner to every device: the row shows
// what the profile store holds ("queue" exactly is Queue, anything else
// Steer) and saves a choice with a patch of only that field. The store shows
// the choice at once and puts the old one back when the save fails; the row
// then shows "Could not save: " and the store's error (any error of the
// store shows there). Disabled without a store or a profile and while a save
// runs. Main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace tolvane {

class AccountProfileStore;

class SendWhileWorkingSetting final : public QWidget {
    Q_OBJECT
public:
    enum class Choice { steer, queue };

    static QString title() { return QStringLiteral("When the AI is working, Send:"); }
    static QString errorPrefix() { return QStringLiteral("Could not save: "); }
    /// The profile value of a choice: "steer" or "queue".
    static QString rawValue(Choice choice);
    /// "queue" exactly is Queue; none or any other text is Steer.
    static Choice fromProfileValue(const std::optional<QString>& value);

    explicit SendWhileWorkingSetting(AccountProfileStore* store, QWidget* parent = nullptr);

    Choice shownChoice() const;
    bool pickerEnabled() const;
    QPushButton* segment(Choice choice) const;
    /// The failure line ("Could not save: …"), hidden while the store has no error.
    QLabel* errorLine() const { return m_error; }
    /// The owner picks a segment.
    void choose(Choice choice);

private:
    void refresh();

    QPointer<AccountProfileStore> m_store;
    QWidget* m_picker;
    QButtonGroup* m_group;
    QPushButton* m_steer;
    QPushButton* m_queue;
    QLabel* m_error;
};

} // namespace tolvane
