#pragma once
// Whether the rail row of the session open in the main window can be seen.
// When it cannot (and a session is open) the rail shows a jump-back chip.
// One instance, held by the application context; main thread only. Every
// write signals, even one that does not change the value.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class SessionJumpBackTracker : public QObject {
    Q_OBJECT
public:
    explicit SessionJumpBackTracker(QObject* parent = nullptr);

    /// True at first: no chip before the open row has been seen.
    bool isOpenRowVisible() const { return m_openRowVisible; }
    /// The open row appeared (true) or disappeared (false).
    void setOpenRowVisible(bool visible);

    /// The selected session changed: a change to another present session
    /// sets the flag true at once (before the list scrolls to it) and
    /// answers true; anything else changes nothing and answers false.
    bool selectedSessionChanged(const std::optional<QString>& sessionKey);

    /// The chip shows only while a session is open and its row is not seen.
    bool showsChip(bool hasOpenSession) const { return hasOpenSession && !m_openRowVisible; }

Q_SIGNALS:
    /// After every write.
    void openRowVisibleChanged(bool visible);

private:
    bool m_openRowVisible = true;
    std::optional<QString> m_selected;
};

} // namespace tolvane
