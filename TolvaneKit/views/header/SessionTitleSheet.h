#pragma once
// The session information panel that opens from a session header's title: a
// fixed 420 x 720 scroll area on the sheet colour with the session's logo,
// title and kind/start line, the "Session information" card and the copy
// toast ("Copied", while the folder's copy flag is up). While it is shown in
// the active window it keeps the usage figures fresh (`SessionUsagePoll`);
// hidden, it drops them. Each copy raises its flag and lowers it 1.5 s later
// on the injected clock (a later copy does not extend an earlier one).

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/header/SessionInformationCardText.h"
#include "TolvaneKit/models/header/SessionTitleInfo.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/header/SessionInformationCard.h"

#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QLabel;

namespace tolvane {

class Clipboard;
class Clock;
class ComputerTitleRow;
class SceneActivitySource;
class SessionModelPickerSheet;
class SessionModelStore;
class SessionUsagePoll;

class SessionTitleSheet : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;
    static constexpr int sheetHeight = 720;
    static constexpr qint64 copyResetMs = 1500;

    struct Services {
        APIClient client;
        SceneActivitySource* scene = nullptr;
        Clock* clock = nullptr;
        Clipboard* clipboard = nullptr;
        /// The header's model store (not owned): with one, the sheet shows the
        /// "Model" section (the picker in embedded mode) and feeds the card's
        /// Model row from it.
        SessionModelStore* models = nullptr;
        /// With one, the sheet shows the "Computer" section, whose row runs it.
        std::function<void()> openComputer;
    };

    SessionTitleSheet(SessionTitleInfo info, SessionConversationTarget target, Services services,
                      SessionInformationCard::LogoFactory logo, QWidget* parent = nullptr);

    void setInfo(SessionTitleInfo info);
    void setTarget(SessionConversationTarget target);
    void setModel(std::optional<SessionModelRowState> model);

    const SessionTitleInfo& info() const { return m_info; }
    SessionUsagePoll& poll() const { return *m_poll; }
    SessionInformationCard* card() const { return m_card; }
    /// The "Computer" section's row (null without an open-computer action).
    ComputerTitleRow* computerRow() const { return m_computerRow; }
    /// The embedded model picker (null without a model store).
    SessionModelPickerSheet* modelPicker() const { return m_picker; }
    bool copied() const { return m_copied; }
    bool folderCopied() const { return m_folderCopied; }
    /// The section titles shown, in order.
    QStringList sectionTitles() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshHeader();
    void refreshCard();
    void raiseFlag(bool folder);
    void followModels();
    void placeToast();

    SessionTitleInfo m_info;
    SessionConversationTarget m_target;
    Services m_services;
    std::optional<SessionModelRowState> m_model;
    SessionUsagePoll* m_poll;
    QLabel* m_title;
    QLabel* m_headerLine;
    QWidget* m_content;
    SessionInformationCard* m_card;
    SessionModelPickerSheet* m_picker = nullptr;
    ComputerTitleRow* m_computerRow = nullptr;
    QLabel* m_toast;
    QStringList m_sections;
    bool m_copied = false;
    bool m_folderCopied = false;
};

} // namespace tolvane
