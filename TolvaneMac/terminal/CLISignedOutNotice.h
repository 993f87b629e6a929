#pragma once
// A one-line banner for one CLI on one machine: while the home server lists
// that CLI there as signed out ("/api/home/cli-sign-in/signed-out") it shows
// "<label> is signed out —" and a "Sign in" button; otherwise it takes no
// space. It checks at once when shown and every 30 s (on the injected clock)
// while it stays shown, and once more when the sign-in sheet it asked for
// closes. A 404 hides it; other failures keep what it showed.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/cli/CLISignedOutList.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class Clock;

class CLISignedOutNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 checkIntervalMs = 30'000;

    CLISignedOutNotice(APIClient client, QString machine, QString cli, Clock* clock = nullptr, QWidget* parent = nullptr);
    ~CLISignedOutNotice() override;

    const std::optional<CLISignedOutList::Entry>& entry() const { return m_entry; }
    QLabel* label() const { return m_label; }
    int checkCount() const { return m_checks; }
    /// The sign-in sheet this banner asked for was closed: check once.
    void signInSheetClosed();

Q_SIGNALS:
    /// "Sign in" was pressed (the host opens the sign-in sheet for this CLI and machine).
    void signInRequested(const QString& machine, const QString& cli);
    void entryChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<void> check(CancellationToken token);
    void setEntry(std::optional<CLISignedOutList::Entry> entry);

    APIClient m_client;
    QString m_machine;
    QString m_cli;
    Clock* m_clock;
    QWidget* m_row = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_button = nullptr;
    std::optional<CLISignedOutList::Entry> m_entry;
    std::optional<CancellationToken> m_loop;
    int m_checks = 0;
};

} // namespace tolvane
