#pragma once
// The "Alert check" row of the notification settings ("ntf-alert-check"):
// "A second AI reads each alert next to its session and grades it Correct,
// Vague or Wrong." Pressing it opens the alert check screen in a sheet of at
// least 820 × 640 with the title bar "Alert check" and "Done"
// ("alert-check-done"); closing the sheet ends the screen, so the next opening
// reads everything again. In fixture mode the screen shows the canned page
// and settings.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/views/alerts/AlertCheckView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QPushButton;

namespace tolvane {


class AlertCheckEntry : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        APIClient client;
        bool fixture = false;
        AlertCheckDetailBody::Options detail;
    };

    explicit AlertCheckEntry(Parts parts, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    /// The open sheet; null while it is closed.
    SheetWindow* sheet() const { return m_sheet.data(); }
    AlertCheckView* screen() const { return m_screen.data(); }
    bool showing() const { return !m_sheet.isNull(); }

    /// Presents the sheet (as the row's press does).
    void open();

private:
    Parts m_parts;
    QPushButton* m_button = nullptr;
    QPointer<SheetWindow> m_sheet;
    QPointer<AlertCheckView> m_screen;
};

} // namespace tolvane
