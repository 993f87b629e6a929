#pragma once
// The sessions that reopen by themselves after a restart: one row per record
// in the server's order (title, "cli · machine", the state line, the row's
// last failure), a "Resume now" button for a paused or failed resume and a
// switch that always reads on (changing it turns the mark off). Embedded (a
// settings block with a title and a footnote) or stand-alone (a list with a
// section header and footer). Loads when shown, on `refresh`, and after every
// successful row action; loads are not serialised, the last to end wins.
// A row action holds its row key in `busy` until it failed, or succeeded and
// its reload ended. Actions outlive the view: they hold copies and a guarded
// pointer and touch nothing once the list is gone.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class ResumeOnRestartList : public QWidget {
    Q_OBJECT
public:
    ResumeOnRestartList(APIClient client, bool embedded, QWidget* parent = nullptr);
    ~ResumeOnRestartList() override;

    /// machine|cli|id with "server" for a missing machine, "" for a missing cli or id.
    static QString key(const SessionResumeOnRestart& record);
    /// The record's title when present and not empty, else its id, else "".
    static QString displayTitle(const SessionResumeOnRestart& record);
    /// "cli · short machine name" (the raw id when the registry has none).
    static QString placeLine(const SessionResumeOnRestart& record);
    /// The status line's text, none when nothing is shown there.
    std::optional<QString> statusText() const;

    const QList<SessionResumeOnRestart>& sessions() const { return m_sessions; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString>& error() const { return m_error; }
    const QHash<QString, QString>& rowErrors() const { return m_rowErrors; }
    const QSet<QString>& busy() const { return m_busy; }
    /// The row widget of the record at `index` (rows are rebuilt on change).
    QWidget* row(int index) const;

    /// Loads the list again.
    void refresh();
    /// The row's "Resume now".
    void resumeNow(int index);
    /// The row's switch changed to `enabled`.
    void setEnabledAt(int index, bool enabled);

Q_SIGNALS:
    /// A load ended (either way).
    void loadFinished();
    /// A row action ended (either way).
    void actionFinished(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run(const QString& key, const QString& label, std::function<QCoro::Task<void>(ResumeOnRestartAPI)> action);
    void rebuild();

    ResumeOnRestartAPI m_api;
    // The list's loads: cancelled by the destructor, so a load that resumes
    // at the cancel finds the list whole and its token cancelled.
    CancellationToken m_lifetime;
    bool m_embedded;
    QList<SessionResumeOnRestart> m_sessions;
    bool m_loaded = false;
    std::optional<QString> m_error;
    QHash<QString, QString> m_rowErrors;
    QSet<QString> m_busy;
    QLabel* m_status = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QWidget*> m_rowWidgets;
};

} // namespace tolvane
