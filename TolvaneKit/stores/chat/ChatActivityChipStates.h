#pragma once
// What the activity group chips of one transcript remember beside their
// groups: the "chat.showToolSteps" setting (read from the preferences, the
// default of every chip the owner has not tapped), each chip's own choice
// once tapped, whether it lists all its steps, which of its steps are open,
// and whether the session's agent works now (only the trailing chip uses
// it). Chip widgets are recycled by the transcript, so this state lives here,
// keyed by group id. Main thread; no widgets.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <memory>
#include <optional>

namespace tolvane {

class Preferences;

class ChatActivityChipStates : public QObject {
    Q_OBJECT
public:
    /// `preferences` null: the application's preferences.
    explicit ChatActivityChipStates(Preferences* preferences = nullptr, QObject* parent = nullptr);
    ~ChatActivityChipStates() override;

    bool showToolSteps() const { return m_showToolSteps; }
    /// Writes the setting and tells every chip.
    void setShowToolSteps(bool on);
    /// Reads the setting again (another view may have written it).
    void reloadSetting();

    std::optional<bool> userExpanded(const QString& groupID) const;
    void setUserExpanded(const QString& groupID, bool expanded);
    bool expanded(const QString& groupID) const;

    bool showAll(const QString& groupID) const { return m_showAll.contains(groupID); }
    void setShowAll(const QString& groupID);

    bool isStepOpen(const QString& groupID, const QString& eventID) const;
    void toggleStep(const QString& groupID, const QString& eventID);

    bool isWorking() const { return m_working; }
    void setWorking(bool working);

Q_SIGNALS:
    /// One chip's state changed (its height may have changed).
    void chipChanged(const QString& groupID);
    /// The setting changed: every chip without its own choice follows.
    void settingChanged();
    void workingChanged(bool working);

private:
    std::unique_ptr<Preferences> m_ownPreferences;
    Preferences* m_preferences;
    bool m_showToolSteps = false;
    bool m_working = false;
    QHash<QString, bool> m_userExpanded;
    QSet<QString> m_showAll;
    QHash<QString, QSet<QString>> m_openSteps;
};

} // namespace tolvane
