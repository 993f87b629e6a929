#pragma once
// The two chips of the Computer screen's top bar, 28 pt capsules on
// surface2: the status chip ("computer-status-chip": a dot and the slot's
// state words in the tone's colour, 13 pt medium, shimmering while an agent
// works; the memory note as its tooltip) and the home-internet chip
// ("computer-exit-badge": "Home · " + machine in text2, or "Not using home
// internet" in muted, 12 pt medium, then the info button "What the home
// internet badge means", whose popover holds the badge's note). Words come
// from `ComputerLabels`; the chips only draw them.

#include "TolvaneKit/models/computer/ComputerLabels.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QTimer;

namespace tolvane {

class ComputerChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int chipHeight = 28;

    explicit ComputerChip(QWidget* parent = nullptr);

    static constexpr int noteWidth = 280;

    void setWords(const QString& text, const QColor& ink, SessionActivity::Tint dot);
    QString text() const { return m_text; }
    QColor ink() const { return m_ink; }
    /// Draws the words with the working shimmer.
    void setShimmer(bool shimmer);
    bool shimmers() const { return m_shimmer; }
    /// The home-internet look: no dot, 12 pt words, and an info button whose popover shows `note`.
    void setNote(const QString& note, const QString& buttonName);
    QAbstractButton* infoButton() const { return m_info; }
    /// The note's popover while it is open.
    SessionHeaderPopover* notePopover() const { return m_popover.data(); }
    void showNote();
    /// The compact look: words longer than `width` wrap and the chip grows
    /// taller instead of wider (0: one line, as wide as the words).
    void setWrapWidth(int width);
    bool isWrapped() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFont wordsFont() const;
    void followShimmer();
    /// Room before and after the words.
    int lead() const;
    int trail() const;

    QString m_text;
    bool m_shimmer = false;
    int m_wrap = 0;
    QString m_note;
    QAbstractButton* m_info = nullptr;
    QPointer<SessionHeaderPopover> m_popover;
    QTimer* m_ticker = nullptr;
    QColor m_ink;
    SessionActivity::Tint m_dot = SessionActivity::Tint::grey;
};

namespace ComputerStatusChips {

/// The status chip's words for a slot's status (none while the first read runs).
void showStatus(ComputerChip& chip, const std::optional<ComputerStatus>& status);
/// The home-internet chip's words.
void showExit(ComputerChip& chip, const std::optional<ComputerStatus>& status);

} // namespace ComputerStatusChips

} // namespace tolvane
