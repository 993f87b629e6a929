/*
 * Provides two input widgets for ask cards: a secret field with a show/hide button, and a one-time
 * code field drawn as a row of boxes. The code field keeps its text in a tiny hidden line edit
 * that takes the keys, while paintEvent draws the digits. Typing and pasting both go through
 * `fill`, which cleans the text, repaints and emits the signals; setText changes the code without
 * emitting them.
 */
#include "TolvaneKit/views/askcards/AskCardFields.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/askcards/AskCardDraft.h"
#include "TolvaneKit/platform/Clipboard.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr int kOtpBoxWidth = 46;
constexpr int kOtpBoxHeight = 52;
constexpr int kOtpBoxGap = 8;

} // namespace

AskCardSecretField::AskCardSecretField(const AskCardField& field, QWidget* parent)
    : QWidget(parent)
    , m_label(field.label)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("ask-card-secret-") + field.id);
    m_input->setAccessibleName(field.label);
    m_input->setPlaceholderText(field.placeholder.value_or(QString()));
    m_input->setEchoMode(QLineEdit::Password);
    m_input->setMinimumHeight(44);
    row->addWidget(m_input, 1);
    m_eye = new QToolButton(this);
    m_eye->setObjectName(QStringLiteral("ask-card-eye-") + field.id);
    m_eye->setFixedSize(44, 44);
    row->addWidget(m_eye);
    // Sets the first icon, name and tooltip, so it must come after both the input and the button
    // exist.
    setShown(false);
    connect(m_eye, &QToolButton::clicked, this, [this] { setShown(!m_shown); });
    connect(m_input, &QLineEdit::returnPressed, this, &AskCardSecretField::submitted);
    QPointer<QLineEdit> input(m_input);
    // Holds the text of the last change, so the handler can tell a field that was just emptied
    // from one that was empty before. It lives on the heap because it must outlast the
    // constructor, and it is freed when the input is destroyed.
    QString* previous = new QString();
    connect(m_input, &QObject::destroyed, this, [previous] { delete previous; });
    connect(m_input, &QLineEdit::textChanged, this, [this, previous](const QString& text) {
        // An emptied secret is masked again.
        if (text.isEmpty() && !previous->isEmpty()) setShown(false);
        *previous = text;
    });
}

// The echo mode, icon, accessible name and tooltip change together here, so the button always
// names what the next click will do.
void AskCardSecretField::setShown(bool shown)
{
    m_shown = shown;
    m_input->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setText(shown ? QStringLiteral("\u25C9") : QStringLiteral("\u25CE"));
    const QString name = (shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + m_label;
    m_eye->setAccessibleName(name);
    m_eye->setToolTip(name);
}

AskCardOTPField::AskCardOTPField(const AskCardField& field, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_length(field.length)
    , m_clipboard(clipboard)
{
    setFocusPolicy(Qt::NoFocus);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("ask-card-otp-") + field.id);
    m_input->setAccessibleName(field.label);
    // The boxes draw the code: the input is there for the keys only.
    m_input->setGeometry(0, 0, 1, 1);
    m_input->setStyleSheet(QStringLiteral("background: transparent; border: none; color: transparent;"));
    // The filter lets this widget see the input gain and lose focus, which moves the highlighted
    // box.
    m_input->installEventFilter(this);
    m_paste = new QPushButton(QStringLiteral("Paste code"), this);
    m_paste->setObjectName(QStringLiteral("ask-card-paste-code"));
    m_paste->setAccessibleName(QStringLiteral("Paste code"));
    m_paste->setEnabled(clipboard != nullptr);
    const int boxes = int(m_length);
    setMinimumHeight(kOtpBoxHeight + 8 + m_paste->sizeHint().height());
    // There is one gap fewer than boxes: for a length of 6 the width is 6 * 46 + 5 * 8 = 316.
    setMinimumWidth(boxes * kOtpBoxWidth + (boxes - 1) * kOtpBoxGap);
    m_paste->move(0, kOtpBoxHeight + 8);
    // textEdited fires only for the user's edits, so the setText call inside `fill` does not lead
    // back here.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) { fill(text); });
    connect(m_paste, &QPushButton::clicked, this, [this] {
        if (!m_clipboard) return;
        const std::optional<QString> code = AskCardOTP::code(m_clipboard->text(), m_length);
        if (!code) return;
        QPointer<AskCardOTPField> self(this);
        const QString found = *code;
        // The fill waits for a later turn of the event loop, when the click has been fully
        // handled; the guard covers a field destroyed in between.
        QTimer::singleShot(0, this, [self, found] {
            if (self) self->fill(found);
        });
    });
}

QString AskCardOTPField::text() const
{
    return m_input->text();
}

// Stores the text as given, without cleaning it. m_filled is updated too, so a full code set here
// does not count as newly completed at the next edit.
void AskCardOTPField::setText(const QString& text)
{
    if (m_input->text() != text) m_input->setText(text);
    m_filled = m_input->text().size();
    update();
}

// By the time an edit arrives the input already holds the new text, so the earlier size comes from
// m_filled. With a length of 6, going from 5 to 6 digits emits `completed`; changing a digit in a
// full code does not, but deleting one and typing it again does.
void AskCardOTPField::fill(const QString& text)
{
    const QString code = AskCardOTP::sanitize(text, m_length);
    const qsizetype before = m_filled;
    m_input->setText(code);
    m_filled = code.size();
    update();
    Q_EMIT textEdited(code);
    if (before < m_length && code.size() == m_length) Q_EMIT completed();
}

// The box the next digit goes into, or -1 without focus. With a length of 6, two digits give box
// 2, and a full code stays on box 5 instead of running past the end.
int AskCardOTPField::activeBox() const
{
    if (!m_input->hasFocus()) return -1;
    return int(std::min<qsizetype>(m_length - 1, m_input->text().size()));
}

QRect AskCardOTPField::boxRect(int index) const
{
    return QRect(index * (kOtpBoxWidth + kOtpBoxGap), 0, kOtpBoxWidth, kOtpBoxHeight);
}

void AskCardOTPField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont digits = DesignFont::monospaced(22, QFont::DemiBold);
    p.setFont(digits);
    const QString code = m_input->text();
    const int active = activeBox();
    for (int i = 0; i < int(m_length); ++i) {
        // The outline is centred on its path, so the inset of 1 keeps the 2-wide active line
        // inside the box's rectangle.
        const QRectF box = QRectF(boxRect(i)).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        p.fillPath(shape, RedesignPalette::background.resolve(this));
        const bool on = i == active;
        p.strokePath(shape, QPen(on ? RedesignPalette::accent.resolve(this) : RedesignPalette::line2.resolve(this), on ? 2 : 1));
        if (i < code.size()) {
            p.setPen(RedesignPalette::text.resolve(this));
            p.drawText(box, Qt::AlignCenter, code.at(i));
        }
    }
}

// Only the band of boxes takes the click: a press at y 51 moves the focus to the input, one at y
// 52 does not.
void AskCardOTPField::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->position().y() < kOtpBoxHeight) m_input->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool AskCardOTPField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The input covers a single pixel, so its own repaint would not redraw the boxes. The
        // event is then passed on, and the input still handles its focus change.
        update();
        if (event->type() == QEvent::FocusIn) Q_EMIT focused();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
