#pragma once
// The sheet that renames one OpenCode conversation (a display-only rename for
// a UUID id) or deletes its saved copy after a private backup, on the machine
// that holds it. One operation at a time; a live session's delete is refused
// twice (the button is disabled and `perform` sends nothing). Success hands a
// one-line message to `completed` and asks to close; a failure stays in the
// sheet in red with one log line. The operation outlives the sheet.
// `MacOpenCodeManagementActions::add` is the rail's menu entry that asks for
// the rename.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementRequest.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tolvane {

class MacOpenCodeManagementSheet : public QWidget {
    Q_OBJECT
public:
    MacOpenCodeManagementSheet(MacOpenCodeManagementRequest request, std::function<APIClient()> makeClient,
                               QWidget* parent = nullptr);

    /// "Delete conversation", "Rename display name" (UUID id) or "Rename".
    static QString headline(const MacOpenCodeManagementRequest& request);
    /// "OpenCode · " + the registry's name of the machine, else its raw id.
    static QString placeLine(const SessionAccessTarget& target);
    /// The success message for a confirmed title.
    static QString renamedMessage(const QString& id, const QString& title);

    const MacOpenCodeManagementRequest& request() const { return m_request; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    QLineEdit* titleField() const { return m_field; }
    QPushButton* actionButton() const { return m_action; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* noticeLabel() const { return m_notice; }

    /// Carries out the request (both action buttons).
    void perform();

Q_SIGNALS:
    /// The result message, at most once, on success.
    void completed(const QString& message);
    void closeRequested();
    /// An operation ended (either way).
    void finished();

private:
    void updateView();

    MacOpenCodeManagementRequest m_request;
    std::function<APIClient()> m_makeClient;
    bool m_busy = false;
    std::optional<QString> m_error;
    QLineEdit* m_field = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_action = nullptr;
};

namespace MacOpenCodeManagementActions {

/// Adds "Rename display name" / "Rename" (pencil) to `menu` for an OpenCode
/// target; nothing for any other CLI. Choosing it calls `select` with a
/// rename request. Returns the entry, or null.
QAction* add(QMenu* menu, const SessionAccessTarget& target, bool isLive,
             std::function<void(const MacOpenCodeManagementRequest&)> select);

} // namespace MacOpenCodeManagementActions

} // namespace tolvane
