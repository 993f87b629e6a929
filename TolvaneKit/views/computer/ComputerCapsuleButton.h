#pragma once
// The plain buttons drawn over the Computer screen's dark stage and dock: an
// optional symbol and a label on a capsule (or on nothing), one look per
// button. A disabled button draws its ink at 0.4 opacity. The whole rectangle
// takes clicks.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>

namespace tolvane {

class ActivitySpinner;

class ComputerCapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        QColor ink = Qt::white;
        /// Transparent: no capsule.
        QColor fill = Qt::transparent;
        int height = 34;
        int padding = 9;
        /// 0: as wide as the content.
        int fixedWidth = 0;
        int symbolSide = 12;
        int spacing = 4;
        bool shadow = false;
    };

    ComputerCapsuleButton(const QString& text, const QString& symbol, Look look, QWidget* parent = nullptr);

    void setLook(Look look);
    const Look& look() const { return m_look; }
    QString symbol() const { return m_symbol; }
    /// A small spinner in the symbol's place (the symbol is not drawn while busy).
    void setBusy(bool busy);
    bool isBusy() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
    ActivitySpinner* m_spinner = nullptr;
};

} // namespace tolvane
