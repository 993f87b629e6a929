#pragma once
// The palette of slash commands over the composer: "<CLI> commands" with a
// close button (Esc), then the rows (name, "yours" / "project" / "skill"
// badge, "in Terminal" for interactive commands, description) in a list at
// most 220 points high, "Reading <CLI>’s commands…" while the catalog loads,
// or a note that nothing matches; and a footer saying where the list came
// from (red when it is the app's built-in list). It keeps no selection:
// Return takes the top row through the composer.

#include "TolvaneKit/stores/composer/CommandCatalog.h"

#include <QtWidgets/QFrame>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tolvane {

class MacChatSlashPaletteView : public QFrame {
    Q_OBJECT
public:
    explicit MacChatSlashPaletteView(QWidget* parent = nullptr);

    /// Rebuilds the rows only when they changed.
    void setContent(const QString& cliName, const QList<CLICommand>& rows, const QString& query,
                    const std::optional<CommandCatalog::Result>& catalog);
    static QString footer(const QString& cliName, const CommandCatalog::Result& catalog);
    static bool footerIsWarning(const CommandCatalog::Result& catalog);

    QLabel* headerLabel() const { return m_header; }
    QLabel* noteLabel() const { return m_note; }
    QLabel* footerLabel() const { return m_footer; }
    QToolButton* closeButton() const { return m_close; }
    /// The row buttons, top first.
    QList<QWidget*> rowWidgets() const;

Q_SIGNALS:
    void picked(const tolvane::CLICommand& command);
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_header;
    QToolButton* m_close;
    QLabel* m_note;
    QScrollArea* m_scroll;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_footer;
    QList<CLICommand> m_shownRows;
    bool m_hasRows = false;
};

} // namespace tolvane
