#pragma once
// The owner's "reduce motion" wish, one flag for every view that animates
// (row glows drop their tinted fill, calm pulses hold still). Off by default;
// the platform layer or a test sets it. Main thread only.

#include <QtCore/QObject>

namespace tolvane {

class ReduceMotionSetting : public QObject {
    Q_OBJECT
public:
    explicit ReduceMotionSetting(bool enabled = false, QObject* parent = nullptr)
        : QObject(parent)
        , m_enabled(enabled)
    {
    }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        if (m_enabled == enabled) return;
        m_enabled = enabled;
        Q_EMIT changed(enabled);
    }

Q_SIGNALS:
    void changed(bool enabled);

private:
    bool m_enabled = false;
};

} // namespace tolvane
