#pragma once
// A row of buttons that stands side by side when it fits the width it is
// given, else one above the other, left-aligned.

#include <QtWidgets/QWidget>

class QBoxLayout;
class QTextEdit;

namespace tolvane {

class SignInActionRow final : public QWidget {
    Q_OBJECT
public:
    explicit SignInActionRow(QWidget* parent = nullptr);
    void addButton(QWidget* button);
    bool isHorizontal() const;
    /// The width the buttons need side by side.
    int rowWidth() const;
    /// As narrow as the widest button: the row stacks rather than clip.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QBoxLayout* m_layout;
    QList<QWidget*> m_buttons;
};

/// Machine text shown whole: monospaced, selectable, wrapping anywhere over
/// as many lines as it needs, never cut.
class SignInMonoText final : public QWidget {
    Q_OBJECT
public:
    SignInMonoText(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextEdit* m_view;
};

} // namespace tolvane
