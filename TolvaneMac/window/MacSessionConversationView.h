#pragma once
// The conversation surface of a session as the main window needs it: the
// conversation store's rows in a list, its notice line, and a one-line send
// field. A text starting with "/" belongs in the session's terminal (a slash
// command the CLI handles there) and goes out through `terminalInput` with a
// carriage return; "Terminal" asks for the session's terminal. The store is
// active only while the tab's context says the conversation tab is in
// front. The transcript feature replaces this surface.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListView;

namespace tolvane {

class SessionConversationStore;
class TabSurfaceContext;

/// The store's rows as list items: who speaks and what was said.
class ConversationEventsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EventIDRole = Qt::UserRole + 1, SourceRole, TypeRole };
    explicit ConversationEventsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setStore(SessionConversationStore* store);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// The list text of row `row`.
    QString rowText(int row) const;

private:
    void reload();
    SessionConversationStore* m_store = nullptr;
    int m_rows = 0;
};

class MacSessionConversationView : public QWidget {
    Q_OBJECT
public:
    MacSessionConversationView(SessionAccessTarget target, const APIClient& client, TabSurfaceContext* context,
                               QWidget* parent = nullptr);
    ~MacSessionConversationView() override;

    const SessionAccessTarget& target() const { return m_target; }
    /// None when no conversation store could be made.
    SessionConversationStore* store() const { return m_store.get(); }
    ConversationEventsModel* model() const { return m_model; }
    QLineEdit* sendField() const { return m_field; }
    QLabel* noticeLine() const { return m_notice; }
    bool isActive() const { return m_active; }

    /// Sends the field's text (a slash command to the terminal).
    void submit();

Q_SIGNALS:
    void terminalInput(const QString& text);
    void openTerminalRequested();

private:
    void follow();
    void updateNotice();

    SessionAccessTarget m_target;
    TabSurfaceContext* m_context;
    std::shared_ptr<SessionConversationStore> m_store;
    ConversationEventsModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_notice = nullptr;
    QLineEdit* m_field = nullptr;
    QUuid m_holder = QUuid::createUuid();
    bool m_active = false;
};

} // namespace tolvane
