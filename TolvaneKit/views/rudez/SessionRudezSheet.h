#pragma once
// The sheet in which the owner chooses the RUDEZ of one session: None, a New
// RUDEZ (CLI and model pickers) or Connect an existing Main session (a
// filterable list). It reads the link and the choices when shown and sends
// the chosen change on Save; both record the session's RUDEZ in the shared
// cache. An unchanged Save sends nothing and closes. A save outlives the
// sheet: it still records its answer and asks to close.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/rudez/SessionRudez.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QAbstractButton;
class QPushButton;

namespace tolvane {

class SessionRudezCache;
class URLSession;
struct OrganizedSession;

class SessionRudezSheet : public QWidget {
    Q_OBJECT
public:
    enum class Mode { unlinked, create, connect };

    /// The two server operations of the sheet.
    struct Service {
        std::function<QCoro::Task<SessionRudezState>()> load;
        std::function<QCoro::Task<SessionRudezState>(SessionRudezChange)> apply;
        /// `SessionRudezAPI` over `client` and `session` (not owned; must outlive every call).
        static Service live(APIClient client, URLSession* session, SessionTagIdentity identity);
    };

    SessionRudezSheet(QString title, SessionTagIdentity identity, Service service, SessionRudezCache* cache,
                      std::optional<Mode> startMode = std::nullopt, QWidget* parent = nullptr);

    /// The sheet of one organised rail row, with the live service.
    static SessionRudezSheet* forRow(const OrganizedSession& row, APIClient client, URLSession* session,
                                     SessionRudezCache* cache, QWidget* parent = nullptr);

    /// "session-rudez-mode-" + the mode's title.
    static QString modeIdentifier(Mode mode);
    static QString modeTitle(Mode mode);
    /// The link id of a linked RUDEZ named by machine, cli and id; none otherwise.
    static std::optional<QString> currentLink(const SessionRudezState& state);
    /// "Now: <name> (<caption>). Linking another one never stops this one."; none without a link.
    static std::optional<QString> currentLinkText(const SessionRudezState& state);

    // State, for hosts and tests.
    const SessionRudezState& state() const { return m_state; }
    std::optional<Mode> mode() const { return m_mode; }
    const QString& cli() const { return m_cli; }
    const QString& model() const { return m_model; }
    const std::optional<QString>& connectID() const { return m_connectID; }
    const QString& status() const { return m_status; }
    bool busy() const { return m_busy; }
    /// The change Save would send; none when Save is disabled.
    std::optional<SessionRudezChange> change() const;
    QList<SessionRudezModel> models() const;

    // Edits, as the controls make them.
    void setMode(Mode mode);
    /// Sets the CLI and then its default model.
    void chooseCLI(const QString& cli);
    void chooseModel(const QString& model);
    void pickConnect(const QString& linkID);

    void refresh();
    void save();

    QAbstractButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    /// The connect list's filter (null until Connect was first shown with choices).
    QWidget* connectList() const { return m_connectList; }

Q_SIGNALS:
    void closeRequested();
    /// A load or a save ended (either way).
    void refreshed();
    void saved();

protected:
    /// The first showing reads the link and the choices.
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void updateView();
    void record(const SessionRudezState& answer);

    QString m_title;
    SessionTagIdentity m_identity;
    Service m_service;
    QPointer<SessionRudezCache> m_cache;
    SessionRudezState m_state;
    std::optional<Mode> m_mode;
    QString m_cli;
    QString m_model;
    std::optional<QString> m_connectID;
    QString m_status;
    bool m_busy = false;
    bool m_shownOnce = false;

    QWidget* m_content = nullptr;
    QWidget* m_blocks[3] = {nullptr, nullptr, nullptr};
    QWidget* m_extras[3] = {nullptr, nullptr, nullptr};
    QWidget* m_connectList = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_statusLabel = nullptr;
    QAbstractButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tolvane
