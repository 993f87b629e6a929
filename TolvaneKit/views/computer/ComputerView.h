#pragma once
// The Computer screen, the content of a sheet (at least 900 × 640, ideally
// 1100 × 820): one fresh `ComputerViewModel` per presentation, polled while
// the screen is shown, which counts itself in `ComputerDeepLink`'s open
// screens and takes the slots links ask for. Top to bottom on black: the top
// bar (back, chips, the actions menu), the slot switcher, the message line
// ("computer-message", "Dismiss"), and the content area: the stage
// ("computer-stage": each opened slot's screen "computer-screen-N", fitted to
// 1.6 and centred, only the active one shown; while an agent drives, a
// shield that swallows clicks and passes the wheel to the picture and the
// "Watching <agent>" chip; the reconnect card while the ready slot's stream
// connects), then, while the slot is ready, the dock: the keyboard bar while
// the owner is in control, the zoom control and the take-control pill.
// Over the top of the picture, the needs-you banner: the internet chip
// while the slot browses through the server's internet, the needs-you card
// while it waits for a person. The sign-in card covers the picture while the slot's home internet waits
// for the owner's sign-in; else the checking, off or starting card until
// the slot is ready. Everything is derived from the model on each change. Main thread.

#include "TolvaneKit/networking/computer/ComputerClient.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class Clipboard;
class Clock;
class ComputerControlPill;
class ComputerDeepLink;
class ComputerKeyboardBar;
class ComputerLoginCard;
class ComputerNeedsYouBanner;
class ComputerOffCard;
class ComputerSwitcher;
class ComputerTopBar;
class ComputerStreamReconnectCard;
class ComputerTapRing;
class ComputerViewModel;
class ComputerZoomControl;
class ComputerZoomHost;
class ComputerZoomMacView;
class ReduceMotionSetting;
class URLOpener;

class ComputerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 640;
    static constexpr int idealWidth = 1100;
    static constexpr int idealHeight = 820;

    struct Services {
        ComputerDeepLink* deepLink = nullptr;
        Clock* clock = nullptr;
        Clipboard* clipboard = nullptr;
        ReduceMotionSetting* reduceMotion = nullptr;
        URLOpener* opener = nullptr;
    };

    ComputerView(ComputerClient client, std::optional<int> openSlot, Services services, QWidget* parent = nullptr);
    ~ComputerView() override;

    QSize sizeHint() const override { return {idealWidth, idealHeight}; }

    ComputerViewModel& model() const { return *m_model; }
    QWidget* stage() const { return m_stage; }
    /// The active slot's screen, none before it is opened.
    ComputerZoomHost* activeScreen() const;
    ComputerZoomMacView* activeStage() const;
    /// Each opened slot's screen by slot number.
    const QMap<int, ComputerZoomHost*>& screens() const { return m_screens; }
    QWidget* shield() const { return m_shield; }
    ComputerTopBar* topBar() const { return m_topBar; }
    ComputerSwitcher* switcher() const { return m_switcher; }
    /// The checking, off or starting card; hidden while the slot is ready.
    ComputerOffCard* offCard() const { return m_offCard; }
    /// The home-internet sign-in card, shown while the slot waits for that sign-in.
    ComputerLoginCard* loginCard() const { return m_loginCard; }
    /// The internet chip and the needs-you card over the top of the picture.
    ComputerNeedsYouBanner* needsYouBanner() const { return m_banner; }
    QWidget* watchingChip() const { return m_watching; }
    ComputerStreamReconnectCard* reconnectCard() const { return m_reconnect; }
    /// The keyboard bar while the owner is in control, else null.
    ComputerKeyboardBar* keyboardBar() const;
    ComputerZoomControl* zoomControl() const { return m_zoom; }
    ComputerControlPill* controlPill() const { return m_pill; }
    QWidget* dock() const { return m_dock; }
    QWidget* messageBar() const { return m_messageBar; }
    ComputerTapRing* tapRing() const { return m_tapRing; }
    /// The stage's accessible value: the active zoom's percentage, "100%" without a screen.
    QString stageValue() const;
    /// Where a click that went straight to the computer landed (the desktop stage reports none).
    void showDirectClick(const QPointF& point);

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChrome();
    void refresh();
    void layoutContent();
    void takeLinkedSlot();
    void followViewers();

    Services m_services;
    ComputerViewModel* m_model;
    bool m_shown = false;
    ComputerTopBar* m_topBar;
    ComputerSwitcher* m_switcher;
    QWidget* m_messageBar;
    QLabel* m_messageText;
    QWidget* m_content;
    QWidget* m_stage;
    QMap<int, ComputerZoomHost*> m_screens;
    QWidget* m_shield;
    QWidget* m_watching;
    QLabel* m_watchingText;
    ComputerOffCard* m_offCard;
    ComputerLoginCard* m_loginCard;
    ComputerNeedsYouBanner* m_banner;
    ComputerStreamReconnectCard* m_reconnect;
    ComputerTapRing* m_tapRing;
    QWidget* m_dock;
    QWidget* m_keyboardPlace;
    QPointer<ComputerKeyboardBar> m_keyboard;
    ComputerZoomControl* m_zoom;
    ComputerControlPill* m_pill;
};

} // namespace tolvane
