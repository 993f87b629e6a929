#pragma once
// The bar across the top of the Computer screen: "Back" ("computer-back"),
// the title "Computer", the status and home-internet chips of the slot on
// screen, and "More computer actions" ("computer-more"), whose menu turns the
// slot on (state absent or "off"), or restarts it and turns it off (in the
// danger colour), and, when a client is given, holds "Keep Computer 1
// running". Under 628 pt the chips move to a second line ("computer-chip-row")
// that wraps. A menu row closes the menu first, then asks for its action
// once. The bar holds nothing but what the screen hands it.

#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/networking/computer/ComputerClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;


namespace tolvane {

class ComputerChip;
class ComputerKeepWarmSetting;
class RailFlowLayout;

class ComputerTopBar : public QWidget {
    Q_OBJECT
public:
    /// Below this width (600 pt inside the 14 pt insets) the chips take a second line.
    static constexpr int wideWidth = 628;

    explicit ComputerTopBar(QWidget* parent = nullptr);

    /// The slot's status, its name ("Computer N") and the keep-warm client, the last two only when the status lists computers.
    void setInputs(const std::optional<ComputerStatus>& status, const std::optional<QString>& slotName,
                   const std::optional<ComputerClient>& keepWarmClient);

    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* menuButton() const { return m_more; }
    ComputerChip* statusChip() const { return m_statusChip; }
    ComputerChip* exitChip() const { return m_exitChip; }
    QWidget* chipRow() const { return m_chipRow; }
    bool isCompact() const { return m_compact; }
    /// The open menu, none while closed.
    QMenu* menu() const { return m_menu.data(); }
    /// The open menu's rows ("computer-menu-start", "-restart", "-stop").
    QList<QAbstractButton*> menuRows() const;
    ComputerKeepWarmSetting* keepWarmSetting() const;
    /// Opens the menu under its button (already open: stays open).
    void openMenu();

Q_SIGNALS:
    void backPressed();
    void startPressed();
    void restartPressed();
    void stopPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange();

    std::optional<ComputerStatus> m_status;
    std::optional<QString> m_slotName;
    std::optional<ComputerClient> m_client;
    bool m_compact = false;
    QAbstractButton* m_back;
    QLabel* m_title;
    QAbstractButton* m_more;
    QHBoxLayout* m_firstLine;
    QWidget* m_chipRow;
    RailFlowLayout* m_chipFlow;
    ComputerChip* m_statusChip;
    ComputerChip* m_exitChip;
    QPointer<QMenu> m_menu;
};

} // namespace tolvane
