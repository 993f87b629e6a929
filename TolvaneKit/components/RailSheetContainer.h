#pragma once
// The frame of the sheets opened from the session rail: the header, a
// scrolling body that takes all the free height, and a footer, with 16 padding
// and 10 between them, on a translucent window material, with the console
// accent as the tint of the controls inside. The sheet carries `sheetID`, its
// scrolling body `scrollID`.

#include <QtWidgets/QWidget>

class QScrollArea;

namespace tolvane {

class SheetHeader;

class RailSheetContainer : public QWidget {
    Q_OBJECT
public:
    RailSheetContainer(SheetHeader* header, const QString& scrollID, const QString& sheetID, QWidget* content,
        QWidget* footer, QWidget* parent = nullptr);

    SheetHeader* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* content() const { return m_content; }
    QWidget* footer() const { return m_footer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyAppearance();

    SheetHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QWidget* m_footer;
};

} // namespace tolvane
