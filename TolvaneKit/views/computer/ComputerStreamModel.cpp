/*
 * Turns raw frame bytes from the stream socket into the image the views show, and turns the
 * owner's input into JSON payloads for the same socket. Bytes enter at onFrame, startDecode hands
 * them to a pool thread, and onDecoded takes the result back on the model's own thread, where all
 * the state lives without locks. The decoding flag and the single waiting slot tie these steps
 * together: each finished decode starts the waiting frame, if there is one.
 */
#include "TolvaneKit/views/computer/ComputerStreamModel.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFutureWatcher>
#include <QtGui/QImageReader>

namespace tolvane {

ComputerStreamModel::ComputerStreamModel(int slot, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_socket(new ComputerStreamSocket(slot, clock, this))
{
    connect(m_socket, &ComputerStreamSocket::frameReceived, this, &ComputerStreamModel::onFrame);
    connect(m_socket, &ComputerStreamSocket::connectionChanged, this, &ComputerStreamModel::changed);
    connect(m_socket, &ComputerStreamSocket::pageChanged, this, &ComputerStreamModel::changed);
    connect(m_socket, &ComputerStreamSocket::focusChanged, this, &ComputerStreamModel::changed);
    connect(m_socket, &ComputerStreamSocket::inputFailed, this, &ComputerStreamModel::inputFailed);
}

QImage ComputerStreamModel::decodeFrame(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // The reader can usually tell the size from the header, so a 5000 × 100 frame is refused
    // before its pixels are decoded. A format that reports no size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxFrameSide || size.height() > maxFrameSide) return {};
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

void ComputerStreamModel::onFrame(const QByteArray& bytes)
{
    // If B and C arrive while A decodes, B waits, then C overwrites it and superseded becomes 1; A
    // and C are the two that get decoded.
    if (m_decoding) {
        if (m_waiting) ++m_counters.superseded;
        m_waiting = bytes;
        m_counters.queued = 1;
        m_counters.mostQueued = std::max(m_counters.mostQueued, 1);
        return;
    }
    startDecode(bytes);
}

void ComputerStreamModel::startDecode(QByteArray bytes)
{
    m_decoding = true;
    const quint64 sequence = ++m_nextSequence;
    // The watcher is the model's child: a model gone before the decode ends
    // takes its watcher along, and the result then reaches nobody.
    using Decoded = std::pair<QImage, qint64>;
    auto* watcher = new QFutureWatcher<Decoded>(this);
    // Connected before setFuture, so a decode that ends at once cannot finish unheard. With the
    // model as context, the lambda runs on the model's thread.
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, sequence] {
        Decoded decoded = watcher->result();
        watcher->deleteLater();
        onDecoded(std::move(decoded.first), sequence, decoded.second);
    });
    watcher->setFuture(QtConcurrent::run([bytes = std::move(bytes)] {
        QElapsedTimer timer;
        timer.start();
        QImage image = decodeFrame(bytes);
        return Decoded(std::move(image), timer.nsecsElapsed());
    }));
}

void ComputerStreamModel::onDecoded(QImage image, quint64 sequence, qint64 decodeNs)
{
    QElapsedTimer handOver;
    handOver.start();
    m_decoding = false;
    m_counters.decodeNs += decodeNs;
    ++m_counters.decodes;
    if (image.isNull()) {
        ++m_counters.dropped;
    } else if (sequence > m_shownSequence && m_socket->isActive()) {
        m_shownSequence = sequence;
        m_image = std::move(image);
        ++m_counters.decoded;
        m_socket->imageShown();
        Q_EMIT imageChanged();
    }
    m_counters.handOverNs += handOver.nsecsElapsed();
    // Reached after a failed decode as well, so a bad frame does not hold up the next one. The
    // reset is needed because an optional that was moved from still counts as filled.
    if (m_waiting) {
        QByteArray next = std::move(*m_waiting);
        m_waiting.reset();
        m_counters.queued = 0;
        startDecode(std::move(next));
    }
}

void ComputerStreamModel::sendClick(int x, int y)
{
    sendInput(QStringLiteral("click"), QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
}

void ComputerStreamModel::sendScroll(int deltaX, int deltaY, std::optional<int> x, std::optional<int> y)
{
    QJsonObject payload{{QStringLiteral("deltaX"), deltaX}, {QStringLiteral("deltaY"), deltaY}};
    // A position left out is absent from the payload, which differs from sending 0.
    if (x) payload.insert(QStringLiteral("x"), *x);
    if (y) payload.insert(QStringLiteral("y"), *y);
    sendInput(QStringLiteral("scroll"), payload);
}

void ComputerStreamModel::sendKey(const QString& key)
{
    sendInput(QStringLiteral("key"), QJsonObject{{QStringLiteral("key"), key}});
}

void ComputerStreamModel::sendKeys(const QString& text)
{
    sendInput(QStringLiteral("keys"), QJsonObject{{QStringLiteral("text"), text}});
}

void ComputerStreamModel::sendText(const QString& text, std::optional<bool> submit)
{
    QJsonObject payload{{QStringLiteral("text"), text}};
    if (submit) payload.insert(QStringLiteral("submit"), *submit);
    sendInput(QStringLiteral("text"), payload);
}

void ComputerStreamModel::sendNavigate(const QString& url)
{
    sendInput(QStringLiteral("navigate"), QJsonObject{{QStringLiteral("url"), url}});
}

} // namespace tolvane
