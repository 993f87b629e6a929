#pragma once
// The rail's brand row: the logo in a 32-point tile with radius-8 corners, the
// product word "Tolvane" over a one-line subtitle (cut at the end), then the
// caller's trailing controls. The two lines are one accessibility element,
// "Tolvane, " followed by the subtitle.

#include <QtWidgets/QWidget>

namespace tolvane {

class RailBrandHeader : public QWidget {
    Q_OBJECT
public:
    RailBrandHeader(const QString& subtitle, QWidget* logo, QWidget* trailing, QWidget* parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    QWidget* logo() const { return m_logo; }
    QWidget* trailing() const { return m_trailing; }
    QWidget* titleBlock() const { return m_titleBlock; }

private:
    QString m_subtitle;
    QWidget* m_logo;
    QWidget* m_trailing;
    QWidget* m_titleBlock;
};

} // namespace tolvane
