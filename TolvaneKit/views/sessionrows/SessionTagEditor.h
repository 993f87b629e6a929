#pragma once
// The panel for the tags of one session: the chips (owner tags with ×), a
// field and "Add" for a new owner tag (trimmed and lower-cased; the server
// judges the name), the last failure in the danger colour, a help line that
// counts owner tags against the limit, and "Done". It reads and changes tags
// only through the shared tags store and redraws whenever the store changes.
// A change still running when the panel closes completes in the store.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class SessionTagsStore;
class SessionTagChipRow;

class SessionTagEditor : public QWidget {
    Q_OBJECT
public:
    SessionTagEditor(SessionTagsStore* store, SessionTagIdentity session, QString title, QWidget* parent = nullptr);

    /// The name an entry becomes: trimmed at both ends, lower-cased (locale-free).
    static QString normalizedName(const QString& text);
    /// "<n> of <limit> tags. Lowercase letters, …"
    static QString helpText(qint64 userCount, qint64 limit);

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* doneButton() const { return m_done; }
    SessionTagChipRow* chipRow() const { return m_chips; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* helpLabel() const { return m_help; }
    QLabel* emptyLabel() const { return m_empty; }
    bool working() const { return m_working > 0; }
    const std::optional<QString>& error() const { return m_errorText; }

    /// The add step (Return in the field, or "Add").
    void add();
    /// Removes `name` (an owner chip's ×).
    void remove(const QString& name);

Q_SIGNALS:
    void doneRequested();

private:
    void rebuild();
    void updateControls();
    void finishChange(std::optional<QString> error, bool clearField);

    SessionTagsStore* m_store;
    SessionTagIdentity m_session;
    QString m_title;
    int m_working = 0;
    std::optional<QString> m_errorText;
    QVBoxLayout* m_tagsBox = nullptr;
    SessionTagChipRow* m_chips = nullptr;
    QLabel* m_empty = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_help = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace tolvane
