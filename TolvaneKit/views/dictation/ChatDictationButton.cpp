#include "TolvaneKit/views/dictation/ChatDictationButton.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include <QtGui/QPainter>

#include <chrono>

namespace tolvane {

ChatDictationButton::ChatDictationButton(DictationEngine* engine, Binding binding, QWidget* parent)
    : QAbstractButton(parent)
    , m_engine(engine)
    , m_binding(std::move(binding))
{
    setObjectName(QStringLiteral("chat-dictation"));
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    if (m_engine) connect(m_engine, &DictationEngine::stateChanged, this, &ChatDictationButton::refreshLook);
    connect(this, &QAbstractButton::clicked, this, &ChatDictationButton::tap);
    refreshLook();
}

ChatDictationButton::Look ChatDictationButton::look() const
{
    if (m_engine && m_engine->isStarting()) return Look::starting;
    if (m_engine && m_engine->isRecording()) return Look::stop;
    return Look::start;
}

QString ChatDictationButton::symbolOf(Look look)
{
    switch (look) {
    case Look::starting: return QStringLiteral("hourglass");
    case Look::stop: return QStringLiteral("mic.fill");
    case Look::start: break;
    }
    return QStringLiteral("mic");
}

QString ChatDictationButton::labelOf(Look look)
{
    switch (look) {
    case Look::starting: return QStringLiteral("Starting dictation");
    case Look::stop: return QStringLiteral("Stop dictation");
    case Look::start: break;
    }
    return QStringLiteral("Start dictation");
}

void ChatDictationButton::refreshLook()
{
    const Look current = look();
    setAccessibleName(labelOf(current));
    setToolTip(labelOf(current));
    setEnabled(current != Look::starting);
    update();
}

void ChatDictationButton::tap()
{
    Q_EMIT aboutToStart();
    if (!m_engine) return;
    if (m_engine->isRecording()) {
        m_engine->stop();
        return;
    }
    startDictation();
}

void ChatDictationButton::startDictation()
{
    const qint64 tappedAt = m_binding.nowNs
                                ? m_binding.nowNs()
                                : qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    const QString startingText = m_binding.text ? m_binding.text() : QString();
    if (!m_starter) m_starter = new DictationStartCoordinator(m_binding.cache, this);
    DictationStartCoordinator::Request request;
    request.startingText = startingText;
    request.position = DictationCaretHint::capture(startingText);
    // An empty list with a refresh at hand starts from the cached words.
    if (!(m_words.isEmpty() && m_binding.refreshWords)) request.words = m_words;
    request.telemetrySource = QStringLiteral("chat-dictation");
    request.tappedAtNs = tappedAt;
    request.currentText = m_binding.text;
    request.onText = m_binding.setText;
    request.refresh = m_binding.refreshWords;
    m_starter->start(m_engine, std::move(request));
}

void ChatDictationButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    const QColor color = current == Look::stop ? QColor(255, 59, 48) : ConsolePalette::accent.resolve(this);
    const QRectF glyph(QRectF(rect()).center() - QPointF(9, 9), QSizeF(18, 18));
    SymbolIcon::paint(p, glyph, symbolOf(current), color);
}

} // namespace tolvane
