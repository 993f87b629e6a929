#pragma once
// The "Subscriptions" settings section: every machine of the fleet with
// whether the Tolvane CLI there is signed in to the owner's ChatGPT
// subscription ("Checking…", "Signed in", "Not signed in"), "Sign in" /
// "Sign out", the row's error, and under a machine being signed in the
// device-code panel (getting a code, the code with "Copy code" and "Open
// sign-in page", waiting, expired, failed, signed in). All state and server
// work are the `SubscriptionsCardModel`'s; the card keeps only the copy
// button's 2-second "Copied ✓". Showing the card refreshes every machine
// (then starts `startOnAppear`'s sign-in); hiding it stops the polls.
// Buttons start tasks of the application's that finish after the card goes.
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/stores/cliupdates/SubscriptionsCardModel.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace tolvane {

class Clipboard;
class Clock;
class URLOpener;

class SubscriptionsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 copiedMs = 2000;

    struct Services {
        std::shared_ptr<TolvaneSubscriptionsServing> service;
        qint64 pollIntervalMs = SubscriptionsCardModel::defaultPollIntervalMs;
        Clock* clock = nullptr;
        URLOpener* opener = nullptr;
        Clipboard* clipboard = nullptr;
        std::optional<MachineID> startOnAppear;
    };

    explicit SubscriptionsCard(Services services, QWidget* parent = nullptr);
    ~SubscriptionsCard() override;

    SubscriptionsCardModel* model() const { return m_model; }
    bool copied() const { return m_copied; }
    /// Redraws the rows (the machine list is read afresh).
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* machineRow(const MachineID& machine, QWidget* parent);
    QWidget* panelView(const MachineID& machine, const SubscriptionsCardModel::Panel& panel, QWidget* parent);
    void run(const QString& what, std::function<QCoro::Task<void>(SubscriptionsCardModel*, CancellationToken)> work);
    void copy(const QString& code);

    Services m_services;
    SubscriptionsCardModel* m_model;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    bool m_copied = false;
    std::optional<CancellationToken> m_appear;
};

} // namespace tolvane
