#pragma once
// "Name and look", the first section of the Define-a-CLI form: the name
// ("Shown in every picker."), the id (derived from the name until the owner
// types one), the colour, and the icon imported from a PNG or SVG file or
// removed, with a note under it saying what the CLI will show or why an
// import failed. Edits the form it is given in place. A chosen file over
// 64 KB is refused from its size without being read; a file that reads is
// checked as an image of its type before it is kept. Main thread.

#include "TolvaneKit/models/harness/CustomHarnessForm.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

class FilePicker;

class DefineHarnessLookFields : public QWidget {
    Q_OBJECT
public:
    /// `form` outlives the section.
    DefineHarnessLookFields(CustomHarnessForm* form, FilePicker* picker, QWidget* parent = nullptr);

    static QString monogramNote();
    /// The colour a form's text shows: six hex digits (either case, "#"s
    /// trimmed from both ends), else the system purple.
    static QColor color(const QString& text);
    /// "#rrggbb", lowercase, each component rounded half away from zero.
    static QString hex(const QColor& color);

    /// Shows the form's values again (after the form was replaced).
    void formReplaced();
    /// The colour picker's choice.
    void setColor(const QColor& color);
    /// Imports the file at `path` (the chooser's answer).
    void pick(const QString& path);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* idField() const { return m_id; }
    QPushButton* colorButton() const { return m_color; }
    QPushButton* chooseIconButton() const { return m_choose; }
    QPushButton* removeIconButton() const { return m_remove; }
    QLabel* iconNote() const { return m_note; }
    bool iconFailed() const { return m_iconFailed; }
    bool idTouched() const { return m_idTouched; }

private:
    void openChooser();
    void setNote(const QString& text, bool failed);
    void refreshState();

    CustomHarnessForm* m_form;
    FilePicker* m_picker;
    bool m_idTouched = false;
    bool m_iconFailed = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_id = nullptr;
    QPushButton* m_color = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_note = nullptr;
};

} // namespace tolvane
