#pragma once
// The short notice of the fleet sheets in the window's corner: a bold title
// ("New session") over one line of text, gone after six seconds on the given
// clock or when clicked. A newer notice replaces the shown one.

#include "TolvaneKit/core/Cancellation.h"

#include <QtWidgets/QFrame>

class QLabel;

namespace tolvane {

class Clock;

class FleetSheetsToast : public QFrame {
    Q_OBJECT
public:
    static constexpr qint64 shownForMs = 6000;

    explicit FleetSheetsToast(Clock& clock, QWidget* parent = nullptr);

    void show(const QString& title, const QString& text);
    QString title() const;
    QString text() const;

Q_SIGNALS:
    /// Shown, hidden or resized: the window places its overlays again.
    void placementChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void dismiss();

    Clock& m_clock;
    QLabel* m_title;
    QLabel* m_text;
    CancellationToken m_timer;
};

} // namespace tolvane
