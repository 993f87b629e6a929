#pragma once
// The update banner at the top of the session rail: a card for a ready
// update ("Restart Tolvane", "Later"), a failed one ("Try again", "Later")
// or the restart in progress, with the downloading line while a newer
// artifact downloads; with nothing to announce, the last manual check's
// result with a dismiss button; otherwise nothing, taking no space.
//
// Object names: the card "desktop-update-banner", its "desktop-update-label",
// "desktop-update-note", "desktop-update-downloading", "desktop-update-restart",
// "desktop-update-later"; the check line's "desktop-update-check-result" and
// "desktop-update-dismiss".

#include "TolvaneMac/update/DesktopUpdateBannerState.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QAbstractButton;
class QPushButton;

namespace tolvane {

class DesignLabel;
class DesktopUpdateStore;

class DesktopUpdateBanner : public QWidget {
    Q_OBJECT
public:
    /// `preview`, when set, is shown instead of the store's state.
    explicit DesktopUpdateBanner(DesktopUpdateStore& store, std::optional<DesktopUpdateBannerState> preview = std::nullopt,
                                 QWidget* parent = nullptr);

    /// The state shown now.
    DesktopUpdateBannerState shownState() const;

private:
    void refresh();

    DesktopUpdateStore& m_store;
    std::optional<DesktopUpdateBannerState> m_preview;
    QWidget* m_card = nullptr;
    DesignLabel* m_label = nullptr;
    QLabel* m_note = nullptr;
    DesignLabel* m_downloading = nullptr;
    QWidget* m_buttons = nullptr;
    QAbstractButton* m_restart = nullptr;
    QPushButton* m_later = nullptr;
    QWidget* m_checkLine = nullptr;
    DesignLabel* m_checkText = nullptr;
};

} // namespace tolvane
