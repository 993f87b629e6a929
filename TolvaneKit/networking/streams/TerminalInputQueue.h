#pragma once
// Encoded input frames waiting for a connected terminal socket, oldest first,
// at most 256. Frames that failed to send go back in front as one block in
// their original order, so nothing typed later is sent before them. When the
// queue is full a new frame is lost (and a requeued block keeps its oldest
// frames).

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <utility>

namespace tolvane {

class TerminalInputQueue {
public:
    static constexpr qsizetype capacity = 256;

    /// Appends `frame`; false (and the frame is lost) when the queue is full.
    bool push(QByteArray frame)
    {
        if (m_frames.size() >= capacity) return false;
        m_frames.append(std::move(frame));
        return true;
    }
    /// Puts `block` (frames that were taken and not sent) back in front.
    void putBack(QList<QByteArray> block)
    {
        block.append(m_frames);
        if (block.size() > capacity) block.resize(capacity);
        m_frames = std::move(block);
    }
    QList<QByteArray> takeAll() { return std::exchange(m_frames, {}); }
    void clear() { m_frames.clear(); }

    bool isEmpty() const { return m_frames.isEmpty(); }
    qsizetype size() const { return m_frames.size(); }
    const QList<QByteArray>& frames() const { return m_frames; }

private:
    QList<QByteArray> m_frames;
};

} // namespace tolvane
