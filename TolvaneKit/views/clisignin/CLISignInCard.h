#pragma once
// The card on which the owner signs one CLI on one machine in without a
// terminal, drawn from one CLISignInStore: the title, the content of the
// flow's state (the choice with providers and the long-lived offer, progress,
// the waiting form, the done line, the disconnected or ended line with "Start
// again"), the saved long-lived controls, the close control and the message
// line. It loads the status when shown, may start the flow once by itself
// (`autoStart`), follows a running flow every 3 s, and tells its host when
// the flow becomes "done" and when the owner closes it; it never closes
// itself. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/CLISignInStatus.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class CLISignInStore;
class CLISignInWaiting;
class Clipboard;
class Clock;
class URLOpener;

class CLISignInCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        bool autoStart = false;
        /// The host closes the card (its close control shows outside a run).
        bool closable = false;
        URLOpener* opener = nullptr;
        Clipboard* clipboard = nullptr;
        /// The time the texts read; the card runs no timer on it.
        Clock* clock = nullptr;
    };

    CLISignInCard(CLISignInStore* store, Options options, QWidget* parent = nullptr);
    ~CLISignInCard() override;

    CLISignInStore* store() const { return m_store; }
    const QString& field() const { return m_field; }
    bool autoStarted() const { return m_autoStarted; }

    /// "Starting <CLI>’s sign-in…" etc.; the title line.
    static QString title(const QString& cli, const QString& machine);

Q_SIGNALS:
    void closeRequested();
    void signedIn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged();
    void rebuild();
    void updateBusy();
    void updateMessage();
    void restartFollow();
    void act(const QString& what, std::function<QCoro::Task<void>(CLISignInStore*)> operation);
    QWidget* choice(const CLISignInStatus& status);
    void addOtherWays(QVBoxLayout* layout, const CLISignInStatus& status);
    void addSavedControls(QVBoxLayout* layout, const CLISignInStatus& status);
    QString machineLabel() const;
    QDateTime now() const;

    QPointer<CLISignInStore> m_store;
    Options m_options;
    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_message = nullptr;
    CLISignInWaiting* m_waiting = nullptr;
    QList<QPointer<QPushButton>> m_busyPills;
    QString m_field;
    bool m_autoStarted = false;
    bool m_confirmForget = false;
    bool m_appeared = false;
    std::optional<CLISignInStatus> m_shown;
    bool m_hasShown = false;
    std::optional<QString> m_lastState;
    std::optional<bool> m_followingRunning;
    std::optional<CancellationToken> m_follow;
};

} // namespace tolvane
