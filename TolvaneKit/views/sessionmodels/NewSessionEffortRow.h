#pragma once
// The effort field of the new-session sheet: the effort levels the chosen CLI
// offers on the chosen machine for the chosen model (or its default model),
// as segments in the one level order, "Use the CLI default" while one is
// chosen, "CLI default (High)" while none is. The selection belongs to the
// caller; it is cleared when the offered levels no longer hold it, and when a
// load fails ("Effort levels could not load: …" in red). A new machine, CLI or
// model cancels the running load and starts another; a disconnected machine
// shows nothing and sends nothing.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace tolvane {

class NewSessionEffortRow final : public QWidget {
    Q_OBJECT
public:
    NewSessionEffortRow(APIClient client, bool sectionTitle, QWidget* parent = nullptr);
    ~NewSessionEffortRow() override;

    /// Loads when the key "machine|cli|model" changes.
    void setInputs(const QString& machine, const QString& cli, const std::optional<QString>& model);
    const std::optional<QString>& selection() const { return m_selection; }
    void setSelection(std::optional<QString> selection);
    const QStringList& options() const { return m_options; }
    const std::optional<QString>& effortDefault() const { return m_effortDefault; }
    const std::optional<QString>& error() const { return m_error; }
    QList<QPushButton*> segments() const { return m_segments; }
    /// The caption under the segments ("CLI default …"), empty with a selection.
    QString defaultCaption() const;

Q_SIGNALS:
    void selectionChanged();
    void optionsChanged();

private:
    QCoro::Task<void> load(QString machine, QString cli, std::optional<QString> model, CancellationToken token);
    void refresh();

    APIClient m_client;
    bool m_sectionTitle;
    QString m_key;
    bool m_hasKey = false;
    QStringList m_options;
    std::optional<QString> m_effortDefault;
    std::optional<QString> m_error;
    std::optional<QString> m_selection;
    CancellationToken m_task;

    QWidget* m_body;
    QWidget* m_segmentBox;
    QHBoxLayout* m_segmentRow;
    QList<QPushButton*> m_segments;
    QPushButton* m_useDefault;
    QLabel* m_caption;
    QLabel* m_errorLabel;
};

} // namespace tolvane
