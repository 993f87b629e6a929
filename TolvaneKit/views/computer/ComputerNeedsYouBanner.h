#pragma once
// What the Computer screen lays over the top of the picture, two pieces
// that show independently, chip first:
//   - the internet chip ("computer-internet-chip") while the slot browses
//     through the server's own internet (route "server"): "Using server
//     internet — home internet is off (<reason>)", "Try home internet
//     again", and, when a sign-in is the reason and the server sent the
//     link, "Copy sign-in link" ("Copied" from the first press on);
//   - the needs-you card ("computer-needs-you-banner") while the slot waits
//     for a person: who needs what in one sentence, the note when it is a
//     sentence, and the take-control button ("computer-needs-you-button"),
//     dimmed to 0.55 and deaf while `busy`. The button moves under the
//     words, at the trailing edge, when the row does not fit.
// Neither: the banner is hidden. The sign-in link is copied through the
// context's `Clipboard` and never logged. Main thread.

#include "TolvaneKit/models/computer/ComputerLabels.h"

#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPushButton;

namespace tolvane {

class Clipboard;
class ComputerCapsuleButton;

class ComputerNeedsYouBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double busyOpacity = 0.55;

    explicit ComputerNeedsYouBanner(Clipboard* clipboard, QWidget* parent = nullptr);

    /// The words inside the chip's brackets for the status's "homeReason".
    static QString reasonWords(const std::optional<ComputerStatus>& status);

    /// The slot on screen's status, the agent last seen driving it, and whether an action runs.
    void setInputs(const std::optional<ComputerStatus>& status, const std::optional<ComputerAgent>& rememberedAgent, bool busy);

    bool showsChip() const;
    bool showsCard() const;
    QWidget* internetChip() const { return m_chip; }
    QLabel* chipText() const { return m_chipText; }
    QPushButton* recheckButton() const { return m_recheck; }
    /// Shown only for a sign-in with a link.
    QPushButton* copyButton() const { return m_copy; }
    QWidget* card() const { return m_card; }
    QLabel* sentence() const { return m_sentence; }
    /// Hidden when the note is not a sentence.
    QLabel* note() const { return m_note; }
    ComputerCapsuleButton* actButton() const { return m_act; }
    /// The button sits under the words (the narrow arrangement).
    bool isStacked() const { return m_stacked; }

    /// Arranges the card for `width` and takes that width at its height for it.
    void fitWidth(int width);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void recheckPressed();
    /// The take-control button: the pill's mode and agent.
    void acted(const QString& mode, const std::optional<ComputerAgent>& agent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeCard(int width);
    void followMask();

    Clipboard* m_clipboard;
    std::optional<ComputerStatus> m_status;
    std::optional<ComputerAgent> m_remembered;
    bool m_busy = false;
    bool m_copied = false;
    bool m_stacked = false;
    QString m_link;
    ComputerPillAction m_pill;
    QWidget* m_chip;
    QLabel* m_chipText;
    QPushButton* m_recheck;
    QPushButton* m_copy;
    QWidget* m_card;
    QBoxLayout* m_cardLayout;
    QWidget* m_message;
    QLabel* m_sentence;
    QLabel* m_note;
    ComputerCapsuleButton* m_act;
};

} // namespace tolvane
