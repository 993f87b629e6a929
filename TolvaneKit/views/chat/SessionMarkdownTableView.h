#pragma once
// One markdown table of a message: header cells on a tinted row, 1-point row
// lines, a rounded card, laid out by `MarkdownTableLayout` (columns at most
// 360 points) and scrolled sideways when wider than the message. Cell text
// keeps inline markdown; a cell's link is reported through `linkActivated`.

#include "TolvaneKit/models/presentation/SessionMarkdownTable.h"

#include <QtWidgets/QScrollArea>

namespace tolvane {

class MarkdownTableLayout;

class SessionMarkdownTableView final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 360;

    explicit SessionMarkdownTableView(const SessionMarkdownTable& table, bool userOutline = false,
                                      QWidget* parent = nullptr);

    const SessionMarkdownTable& table() const { return m_table; }
    MarkdownTableLayout* gridLayout() const { return m_layout; }
    /// "Table with N columns and M rows".
    static QString accessibleLabel(const SessionMarkdownTable& table);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QUrl& url);

private:
    SessionMarkdownTable m_table;
    MarkdownTableLayout* m_layout;
};

} // namespace tolvane
