/*
 * Turns key presses, clipboard text and a typed address into sends on the active slot's stream,
 * and shows the errors that stream reports. The panel has two pages of equal height, the key row
 * and the address row, and showAddress switches between them. Sends look the stream up at that
 * moment, while failures come back over one signal connection that attachFailureChannel moves when
 * the bar is shown or the slot changes. Each action clears the old error before it sends, so a
 * failure reported during the send stays visible.
 */
#include "TolvaneKit/views/computer/ComputerKeyboardBar.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerTypingKeyRow.h"
#include "TolvaneKit/views/computer/ComputerViewModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ComputerKeyboardBar::ComputerKeyboardBar(ComputerViewModel& model, Clipboard* clipboard, bool compact, QWidget* parent)
    : QFrame(parent)
    , m_model(model)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("computer-keyboard-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(6);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("computer-keyboard-error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setFont(DesignFont::system(12));
    m_errorLabel->setWordWrap(true);
    // Caps the wrapped error at two lines of its font plus 2 points, so a long message cannot push
    // the panel far up.
    m_errorLabel->setMaximumHeight(QFontMetrics(m_errorLabel->font()).lineSpacing() * 2 + 2);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::danger.resolve(this).name()));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_faces = new QStackedWidget(this);
    m_keys = new ComputerTypingKeyRow(false, false, m_faces);
    m_faces->addWidget(m_keys);
    auto* address = new QWidget(m_faces);
    address->setObjectName(QStringLiteral("computer-address-row"));
    auto* row = new QHBoxLayout(address);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* globe = new QLabel(address);
    globe->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("globe"), 15, QColor(255, 255, 255, 153))));
    row->addWidget(globe);
    m_url = new QLineEdit(address);
    m_url->setObjectName(QStringLiteral("computer-url-input"));
    m_url->setAccessibleName(QStringLiteral("Web address"));
    m_url->setPlaceholderText(QStringLiteral("https://..."));
    m_url->setFont(DesignFont::system(compact ? 13 : 14));
    m_url->setFixedHeight(36);
    m_url->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,26); border: none;"
                                        " border-radius: 8px; padding: 0 8px; }"));
    row->addWidget(m_url, 1);
    ComputerCapsuleButton::Look goLook;
    goLook.font = DesignFont::system(13, QFont::DemiBold);
    goLook.fill = RedesignPalette::accent.resolve(this);
    goLook.ink = RedesignPalette::accentInk.resolve(this);
    goLook.height = 36;
    goLook.padding = 13;
    m_go = new ComputerCapsuleButton(QStringLiteral("Go"), QString(), goLook, address);
    m_go->setObjectName(QStringLiteral("computer-url-go"));
    row->addWidget(m_go);
    ComputerCapsuleButton::Look cancelLook;
    cancelLook.ink = QColor(255, 255, 255, 166);
    cancelLook.height = 36;
    cancelLook.padding = 2;
    cancelLook.symbolSide = 16;
    m_cancel = new ComputerCapsuleButton(QString(), QStringLiteral("xmark.circle.fill"), cancelLook, address);
    m_cancel->setObjectName(QStringLiteral("computer-url-cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    row->addWidget(m_cancel);
    m_faces->addWidget(address);
    // Both pages share the key row's height, so switching between them does not resize the bar.
    m_faces->setFixedHeight(ComputerTypingKeyRow::rowHeight);
    column->addWidget(m_faces);

    connect(m_keys, &ComputerTypingKeyRow::keyPressed, this, &ComputerKeyboardBar::sendKey);
    connect(m_keys, &ComputerTypingKeyRow::pastePressed, this, &ComputerKeyboardBar::pasteAndSend);
    connect(m_keys, &ComputerTypingKeyRow::websitePressed, this, &ComputerKeyboardBar::openAddress);
    connect(m_url, &QLineEdit::textChanged, this, &ComputerKeyboardBar::refreshGo);
    connect(m_url, &QLineEdit::returnPressed, this, &ComputerKeyboardBar::navigate);
    connect(m_go, &QAbstractButton::clicked, this, &ComputerKeyboardBar::navigate);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        showAddress(false);
        setError(std::nullopt);
    });
    // A hidden bar ignores slot changes because showEvent attaches afresh. The slot comparison
    // keeps the model's other changes from doing any work here.
    connect(&m_model, &ComputerViewModel::changed, this, [this] {
        if (isVisible() && m_model.activeSlot() != m_attachedSlot) attachFailureChannel();
    });
    refreshGo();
}

QString ComputerKeyboardBar::normalisedAddress(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return {};
    return trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("https://") + trimmed;
}

// Asks for an existing viewer and gives null when the active slot has none, so each caller has to
// check the result.
ComputerStreamModel* ComputerKeyboardBar::activeStream() const
{
    ComputerSlotViewer* viewer = m_model.viewers().existing(m_model.activeSlot());
    return viewer ? &viewer->stream() : nullptr;
}

void ComputerKeyboardBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    attachFailureChannel();
}

// Moves the inputFailed connection to the active slot's stream. The old connection is dropped
// first, so failures on a slot the user has left no longer write to this bar. On the first call
// m_failure is still an empty connection, and disconnecting that does nothing.
void ComputerKeyboardBar::attachFailureChannel()
{
    m_attachedSlot = m_model.activeSlot();
    ComputerStreamModel* stream = activeStream();
    // Returning for the same stream avoids connecting twice. m_attached is a QPointer, so a
    // destroyed stream reads as null here and is not mistaken for a live one.
    if (stream == m_attached) return;
    disconnect(m_failure);
    m_attached = stream;
    if (stream)
        m_failure = connect(stream, &ComputerStreamModel::inputFailed, this, [this](const QString& error) { setError(error); });
}

void ComputerKeyboardBar::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    // Visibility follows whether there is a value, not whether the text is empty; nullopt is what
    // hides the line.
    m_errorLabel->setVisible(m_error.has_value());
}

void ComputerKeyboardBar::sendKey(const QString& name)
{
    setError(std::nullopt);
    if (ComputerStreamModel* stream = activeStream()) stream->sendKey(name);
}

void ComputerKeyboardBar::pasteAndSend()
{
    setError(std::nullopt);
    // A missing clipboard is treated like an empty one. The text itself goes out as it is, without
    // trimming, so leading spaces and line breaks are kept.
    const QString text = m_clipboard ? m_clipboard->text() : QString();
    if (text.isEmpty()) {
        setError(QStringLiteral("Clipboard is empty"));
        return;
    }
    if (ComputerStreamModel* stream = activeStream()) stream->sendKeys(text);
}

// Switches the page before setting focus, so that the field is the visible one when it receives
// the keyboard. Text left over from a cancelled entry is still there, since cancel does not clear
// the field.
void ComputerKeyboardBar::openAddress()
{
    setError(std::nullopt);
    showAddress(true);
    m_url->setFocus(Qt::OtherFocusReason);
}

void ComputerKeyboardBar::navigate()
{
    const QString address = normalisedAddress(m_url->text());
    // The disabled Go button does not stop the Return key, so a blank field has to be caught here
    // as well.
    if (address.isEmpty()) return;
    // Clearing the field fires textChanged and with it refreshGo; while m_sending is set, that
    // call keeps Go disabled. The refreshGo at the end sets the final state once the flag is down.
    m_sending = true;
    setError(std::nullopt);
    if (ComputerStreamModel* stream = activeStream()) stream->sendNavigate(address);
    m_url->clear();
    showAddress(false);
    m_sending = false;
    refreshGo();
}

void ComputerKeyboardBar::showAddress(bool shown)
{
    m_addressShown = shown;
    // The indexes follow the order in which the constructor added the pages: 0 is the key row, 1
    // the address row.
    m_faces->setCurrentIndex(shown ? 1 : 0);
}

void ComputerKeyboardBar::refreshGo()
{
    // Trims just as normalisedAddress does, so Go is enabled for the same texts that navigate
    // would accept.
    m_go->setEnabled(!m_url->text().trimmed().isEmpty() && !m_sending);
}

void ComputerKeyboardBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The larger inset at the bottom leaves room for the shadow, which is the same shape moved 2
    // down: in a height of 48 the box ends at 45 and its shadow at 47, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 60));
    p.fillPath(shape, QColor(0, 0, 0, 217));
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.drawPath(shape);
}

} // namespace tolvane
