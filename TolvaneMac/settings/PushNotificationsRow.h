#pragma once
// Push permission rows for clients of the kit on phones (no desktop screen
// places them): `PushExplainerCard`, the invitation "Turn on notifications"
// with "Turn on" and, when given, "Not now"; and `PushNotificationsRow`,
// "Push on this device" with the notification centre's permission
// ("push-status", green when allowed), then the card while not asked yet,
// the iOS Settings hint while off or the main-sessions note while allowed,
// and the centre's last failure ("push-error", red). The row reads the
// permission again whenever it is shown. They live beside the desktop's
// notification centre, which they read.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace tolvane {

class PushCenter;
class TNPillButton;

class PushExplainerCard : public QWidget {
    Q_OBJECT
public:
    /// Without `onNotNow` the card has no "Not now".
    explicit PushExplainerCard(std::function<void()> onTurnOn, std::function<void()> onNotNow = {}, QWidget* parent = nullptr);
};

class PushNotificationsRow : public QWidget {
    Q_OBJECT
public:
    explicit PushNotificationsRow(PushCenter& center, QWidget* parent = nullptr);

    /// The explanation under the status (none while the permission is unknown).
    QString explanation() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    PushCenter& m_center;
    QLabel* m_status = nullptr;
    PushExplainerCard* m_card = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace tolvane
