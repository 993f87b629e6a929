#pragma once
// The setup link's QR code, drawn here from the link text with libqrencode
// (error correction level M, the text's UTF-8 bytes in byte mode): dark
// modules painted as sharp squares, with no smoothing, into a 150 × 150 square
// on white with a two-module quiet zone. A text the encoder refuses (too long
// for a level-M code, say) shows a QR placeholder in the secondary colour in
// the same square. Either way the accessible name is "QR code for the setup
// link". Nothing is cached.

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class ComputerSetupQRCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 150;
    static constexpr int quietModules = 2;

    /// The code's modules, row by row (true for dark).
    struct Matrix {
        int width = 0;
        QList<bool> dark;
        bool at(int x, int y) const { return dark.at(qsizetype(y) * width + x); }
    };

    explicit ComputerSetupQRCodeView(const QString& text = {}, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    /// libqrencode's matrix for `text`; none when it gives no code.
    static std::optional<Matrix> matrix(const QString& text);
    /// Whether the current text draws a code (else the placeholder).
    bool showsCode() const { return matrix(m_text).has_value(); }
    /// The pixel square of module (x, y) in a `side`-sized picture of `width` modules.
    static QRect moduleRect(int width, int x, int y);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace tolvane
