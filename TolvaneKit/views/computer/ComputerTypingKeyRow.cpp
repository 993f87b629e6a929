/*
 * Builds a strip of buttons inside a scroll area and turns their clicks into the row's signals.
 * The constructor does nearly all the work: one helper makes a button, gives it its id, puts it in
 * the strip and records it, so the order of the calls is both the order on screen and the order of
 * buttons(). The six keys share keyPressed() and differ by name, while the other buttons have a
 * signal each.
 */
#include "TolvaneKit/views/computer/ComputerTypingKeyRow.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace tolvane {

namespace {

// Darkens from clear to an alpha of 230 towards the trailing edge. Mouse events pass through it,
// so a button under the fade can still be pressed.
class KeyRowFade : public QWidget {
public:
    explicit KeyRowFade(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, QColor(0, 0, 0, 230));
        p.fillRect(rect(), fade);
    }
};

} // namespace

// keyboardShown only picks the toggle's label and has no effect without showsKeyboard. Neither
// value is stored, so showing the other label takes a new row.
ComputerTypingKeyRow::ComputerTypingKeyRow(bool keyboardShown, bool showsKeyboard, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("computer-typing-key-row"));
    setAccessibleDescription(QStringLiteral("Swipe horizontally for more controls"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip grows to the width of the row when there is room, and the stretch at its end takes
    // up the spare width.
    setWidgetResizable(true);
    setFixedHeight(rowHeight);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    viewport()->setAutoFillBackground(false);

    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    ComputerCapsuleButton::Look look;
    look.font = DesignFont::system(12, QFont::Medium);
    look.ink = QColor(255, 255, 255, 240);
    look.fill = QColor(255, 255, 255, 36);
    // 34 plus the strip's margins of 2 above and below gives rowHeight, 38.
    look.height = 34;
    look.padding = 9;
    const auto add = [this, row, &look](const QString& label, const QString& symbol, const QString& id) {
        auto* button = new ComputerCapsuleButton(label, symbol, look);
        button->setObjectName(id);
        row->addWidget(button);
        m_buttons.append(button);
        return button;
    };
    if (showsKeyboard)
        connect(add(keyboardShown ? QStringLiteral("Hide") : QStringLiteral("Keyboard"), QStringLiteral("keyboard"),
                    QStringLiteral("computer-keyboard-toggle")),
                &QAbstractButton::clicked, this, &ComputerTypingKeyRow::keyboardPressed);
    struct Key {
        // UTF-16 because the arrows lie outside Latin-1; the other three texts are plain ASCII.
        const char16_t* label;
        const char* symbol;
        const char* id;
        const char* name;
    };
    const Key keys[] = {
        {u"Tab", "arrow.right.to.line", "computer-key-tab", "Tab"},
        {u"Esc", "escape", "computer-key-esc", "Escape"},
        {u"\u2190", "", "computer-key-left", "ArrowLeft"},
        {u"\u2192", "", "computer-key-right", "ArrowRight"},
        {u"\u2191", "", "computer-key-up", "ArrowUp"},
        {u"\u2193", "", "computer-key-down", "ArrowDown"},
    };
    for (const Key& k : keys) {
        // Captured by value below, since the table is gone by the time a button is clicked.
        const QString name = QString::fromLatin1(k.name);
        connect(add(QString::fromUtf16(k.label), QString::fromLatin1(k.symbol), QString::fromLatin1(k.id)),
                &QAbstractButton::clicked, this, [this, name] { Q_EMIT keyPressed(name); });
    }
    connect(add(QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), QStringLiteral("computer-key-paste")),
            &QAbstractButton::clicked, this, &ComputerTypingKeyRow::pastePressed);
    connect(add(QStringLiteral("Website"), QStringLiteral("globe"), QStringLiteral("computer-goto-website")),
            &QAbstractButton::clicked, this, &ComputerTypingKeyRow::websitePressed);
    row->addStretch(1);
    setWidget(strip);
    // A child of the row and not of the strip, so it stays at the edge while the buttons scroll
    // beneath it.
    m_fade = new KeyRowFade(this);
    m_fade->raise();
}

void ComputerTypingKeyRow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // In a row 400 wide the fade starts at x = 368. It shows if the strip needs 520 and hides if
    // it needs exactly 400.
    m_fade->setGeometry(width() - 32, 0, 32, height());
    // No fade while everything fits.
    m_fade->setVisible(widget() && widget()->minimumSizeHint().width() > width());
}

} // namespace tolvane
