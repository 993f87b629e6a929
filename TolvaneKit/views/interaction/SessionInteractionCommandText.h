#pragma once
// The text of a command block: the command in a monospaced caption font,
// wrapped to the width offered, selectable, cut to `lines` lines (none: no
// limit). It measures the command as shown and as it would be whole and says
// through `cutChanged` whether the limit hides text (more than 2 points of
// difference); without a limit it is never cut.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class SessionInteractionCommandText final : public QWidget {
    Q_OBJECT
public:
    SessionInteractionCommandText(QString text, std::optional<int> lines, QWidget* parent = nullptr);

    /// True exactly when `full` exceeds `shown` by more than 2 points.
    static bool hidesText(double full, double shown) { return full > shown + 2.0; }

    const QString& text() const { return m_text; }
    std::optional<int> lines() const { return m_lines; }
    void setLines(std::optional<int> lines);
    bool cut() const { return m_cut; }
    /// Heights at `width`: the whole command and the command as shown.
    int fullHeight(int width) const;
    int shownHeight(int width) const;
    QLabel* label() const { return m_label; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return shownHeight(width); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void cutChanged(bool cut);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();

    QString m_text;
    std::optional<int> m_lines;
    QLabel* m_label;
    bool m_cut = false;
};

} // namespace tolvane
