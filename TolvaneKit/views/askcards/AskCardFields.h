#pragma once
// The inputs of a waiting ask card that keep state of their own: the secret
// field (masked, with a show/hide button; emptied text masks it again) and the
// one-time-code field (n boxes painted over one hidden input that keeps only
// numbers, completion reported once per filling, and a paste button that
// finds the code in the clipboard's text). Neither talks to the server.

#include "TolvaneKit/models/askcards/AskCard.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tolvane {

class Clipboard;

class AskCardSecretField final : public QWidget {
    Q_OBJECT
public:
    AskCardSecretField(const AskCardField& field, QWidget* parent = nullptr);
    QLineEdit* input() const { return m_input; }
    QToolButton* eyeButton() const { return m_eye; }
    bool isShown() const { return m_shown; }

Q_SIGNALS:
    void submitted();

private:
    void setShown(bool shown);
    QString m_label;
    QLineEdit* m_input;
    QToolButton* m_eye;
    bool m_shown = false;
};

class AskCardOTPField final : public QWidget {
    Q_OBJECT
public:
    AskCardOTPField(const AskCardField& field, Clipboard* clipboard, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QPushButton* pasteButton() const { return m_paste; }
    QString text() const;
    void setText(const QString& text);
    /// Cleans `text` to the code and reports completion when it fills the boxes.
    void fill(const QString& text);
    /// The active box while the input has focus, else -1.
    int activeBox() const;
    QRect boxRect(int index) const;

Q_SIGNALS:
    void textEdited(const QString& text);
    void completed();
    void focused();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 m_length;
    /// The code's length after the last fill: the input has already changed when it reports an edit.
    qsizetype m_filled = 0;
    Clipboard* m_clipboard;
    QLineEdit* m_input;
    QPushButton* m_paste;
};

} // namespace tolvane
