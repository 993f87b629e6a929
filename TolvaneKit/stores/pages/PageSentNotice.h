#pragma once
// The notice that a page saved the owner's answers: "Answers saved for " +
// the session title, shown until 3 s after the latest `show` (on the given
// clock). One per window; the window's toast draws it. Main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class Clock;

class PageSentNotice : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 shownMs = 3000;

    explicit PageSentNotice(Clock* clock, QObject* parent = nullptr);

    const std::optional<QString>& text() const { return m_text; }
    void show(const QString& title);

Q_SIGNALS:
    void textChanged();

private:
    QPointer<Clock> m_clock;
    std::optional<QString> m_text;
    quint64 m_shown = 0;
};

} // namespace tolvane
