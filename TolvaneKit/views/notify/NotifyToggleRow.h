#pragma once
// One switch of the notification settings: an `AccentSwitch` named by its
// toggle id with the toggle's label, the help text under it (wrapping, never
// cut) and an optional readiness note (semibold caption, live colour when
// good, orange when not). The row only shows values; its owner says what a
// click does (`flipped`) and sets the value back when it was not taken.

#include "TolvaneKit/models/notify/NotifyCatalog.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <utility>

class QLabel;

namespace tolvane {

class AccentSwitch;

class NotifyToggleRow : public QWidget {
    Q_OBJECT
public:
    NotifyToggleRow(const NotifyToggle& toggle, QWidget* parent = nullptr);

    const NotifyToggle& toggle() const { return m_toggle; }
    AccentSwitch* control() const { return m_switch; }
    /// Shows `on` without reporting a flip.
    void display(bool on);
    void setNote(const std::optional<std::pair<QString, bool>>& note);
    QLabel* noteLabel() const { return m_note; }

Q_SIGNALS:
    void flipped(const QString& toggleID, bool on);

private:
    NotifyToggle m_toggle;
    AccentSwitch* m_switch = nullptr;
    QLabel* m_note = nullptr;
};

namespace NotifyForm {
/// A titled group of the form: a heading (objectName "ntf-section-<slug>"),
/// the body, and an optional footer in caption size.
QWidget* section(const QString& title, QWidget* body, const QString& footer, QWidget* parent);
/// A caption-size, secondary-colour, word-wrapped plain-text label.
QLabel* caption(const QString& text, QWidget* parent);
/// A result line: caption size, live colour when `ok`, danger when not.
void setResultLine(QLabel* label, const std::optional<QString>& text, bool ok);
} // namespace NotifyForm

} // namespace tolvane
