#pragma once
// The look both connected-app rows share: the "G" mark on 4285F4, the title,
// "Connected"/"Disabled" with the "Needs attention" pill and the server's
// error under it, the chips, the lines of the last test and the row's
// failure line. `RowLook::show` fills them from plain values.

#include "TolvaneKit/models/connections/ConnectedApp.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tolvane {

class ActivitySpinner;
class SymbolLabel;

namespace ConnectionRowParts {

/// "Gmail: works · detail" (the separator only when a detail was sent).
QString checkLine(const ConnectionCheck& check);
/// "Disconnect " + account + "? Every CLI loses access to " + summary + ".".
QString disconnectPrompt(const QString& account, const QString& summary);

struct Shown {
    QString title;
    bool enabled = true;
    std::optional<QString> lastError;
    QStringList chips;
    bool busy = false;
    std::optional<QList<ConnectionCheck>> checks;
    std::optional<QString> rowError;
};

class RowLook {
public:
    /// Builds the parts into `column`, the actions area between chips and checks.
    RowLook(QWidget* row, QVBoxLayout* column, QWidget* actions);
    void show(const Shown& shown);

    QLabel* title() const { return m_title; }
    QLabel* status() const { return m_status; }
    QLabel* attention() const { return m_attention; }

private:
    QWidget* m_row;
    QLabel* m_title;
    QLabel* m_status;
    QLabel* m_attention;
    QLabel* m_lastError;
    ActivitySpinner* m_spinner;
    QWidget* m_chips;
    QHBoxLayout* m_chipRow;
    QWidget* m_checks;
    QVBoxLayout* m_checkColumn;
    SymbolLabel* m_rowError;
};

} // namespace ConnectionRowParts
} // namespace tolvane
