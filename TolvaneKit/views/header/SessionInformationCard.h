#pragma once
// The "Session information" card of the session information sheet: one
// rounded card of rows (machine, CLI, model, status, context used, cost,
// session id, working folder) with a 1-point divider between visible rows.
// It is rebuilt from its inputs (`setInputs`) and keeps nothing of its own;
// the sheet holds the copy flags. Copying writes the clipboard and reports
// `idCopied` / `folderCopied` (the folder's context-menu copy reports nothing).
// Server texts (titles, folders, phrases, model labels) are plain text.

#include "TolvaneKit/models/header/SessionInformationCardText.h"
#include "TolvaneKit/models/header/SessionTitleInfo.h"
#include "TolvaneKit/models/usage/SessionUsage.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tolvane {

class Clipboard;
class Clock;

class SessionInformationCard : public QFrame {
    Q_OBJECT
public:
    /// Makes the CLI's logo at a side in points (20 in the card).
    using LogoFactory = std::function<QWidget*(double side)>;

    struct Inputs {
        SessionTitleInfo info;
        std::optional<SessionModelRowState> model;
        std::optional<SessionUsage> usage;
        bool copied = false;
        bool folderCopied = false;

        bool operator==(const Inputs&) const = default;
    };

    SessionInformationCard(LogoFactory logo, Clipboard* clipboard, Clock* clock, QWidget* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    /// Rebuilds the rows when anything changed (nothing otherwise).
    void setInputs(Inputs inputs);
    /// How many times the rows were rebuilt (tests, bench).
    int rebuildCount() const { return m_rebuilds; }
    /// The label texts of the visible rows, in order.
    QStringList rowLabels() const;

Q_SIGNALS:
    void idCopied();
    void folderCopied();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* row(const QString& label, QWidget* lead, QWidget* value);
    void addRow(QWidget* row);
    void copy(const QString& text);

    LogoFactory m_logo;
    Clipboard* m_clipboard;
    Clock* m_clock;
    Inputs m_inputs;
    bool m_built = false;
    QVBoxLayout* m_rows;
    int m_rebuilds = 0;
};

} // namespace tolvane
