#pragma once
// The capsule that floats at the foot of the session rail while the open
// session's row is scrolled out of sight: the session's CLI badge, its title
// and an up-and-down arrow. A click is reported through `clicked`; deciding
// when the chip shows and where a click scrolls is the rail's part. Named
// "sidebar-jumpback-chip", read as "Jump back to <title>".

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

class QLabel;

namespace tolvane {

class CLIIconBadge;

class MacSessionJumpBackChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int badgeSize = 18;

    explicit MacSessionJumpBackChip(QWidget* parent = nullptr);

    /// The open session: its title and CLI (its badge in `brand`).
    void setSession(const QString& title, const CLIKind& cli, const QColor& brand);
    QString title() const { return m_title; }
    std::optional<CLIKind> cli() const { return m_cli; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    std::optional<CLIKind> m_cli;
    CLIIconBadge* m_badge = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_glyph = nullptr;
};

} // namespace tolvane
