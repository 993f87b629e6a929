#pragma once
// The "Dozozaziviz" group of the notification settings form: the assistant's
// mute in the server's words ("ntf-qb-state"), what a mute does, "Mute"
// ("ntf-qb-mute") with the durations popover, "Unmute" ("ntf-qb-unmute")
// while muted, and after "Custom…" an "Until" picker ("ntf-qb-until") with
// "Mute until then" and "Cancel". A chosen end stays in its picker until a
// change succeeds or the owner cancels. Reads its store; the store's first
// load starts when the section is first shown.

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace tolvane {

class Clock;
class DozozazivizMuteStore;
class FilterablePopover;

class DozozazivizMuteSection : public QWidget {
    Q_OBJECT
public:
    /// `clock`: wall time for the custom end (none: the system clock).
    DozozazivizMuteSection(DozozazivizMuteStore* store, Clock* clock, QWidget* parent = nullptr);

    DozozazivizMuteStore* store() const { return m_store; }
    /// Opens the durations popover (the "Mute" button).
    void presentDurations();
    FilterablePopover* durations() const;
    /// A row of the popover: "custom" opens the custom rows, others send.
    void pick(const QString& duration);
    bool customOpen() const { return m_customOpen; }
    QDateTime until() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTime now() const;
    void sync();
    void setCustomOpen(bool open);

    DozozazivizMuteStore* m_store;
    Clock* m_clock;
    QLabel* m_state = nullptr;
    QPushButton* m_mute = nullptr;
    QPushButton* m_unmute = nullptr;
    QWidget* m_custom = nullptr;
    QDateTimeEdit* m_until = nullptr;
    QPushButton* m_customSave = nullptr;
    QPushButton* m_customCancel = nullptr;
    QLabel* m_line = nullptr;
    QPointer<FilterablePopover> m_popover;
    bool m_customOpen = false;
};

} // namespace tolvane
