/*
 * Shows one CLI profile with its tags and a line of actions, and can unfold a test panel beneath
 * them. Hide and remove run as tasks on the store, each with a copy of the profile taken at the
 * click. The row keeps only the armed and testing flags and the current profile. Every change to
 * these, and the store's busy signal, goes through refreshState(), which derives all texts,
 * visibility and enabling from them.
 */
#include "TolvaneKit/views/harness/ManageHarnessRow.h"

#include "TolvaneKit/components/CLIBrandColor.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/harness/HarnessManageStore.h"
#include "TolvaneKit/stores/harness/HarnessTestRun.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"
#include "TolvaneKit/views/harness/HarnessTestPanel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The 10-point brand dot.
class ManageRowDot final : public QWidget {
public:
    explicit ManageRowDot(QWidget* parent) : QWidget(parent) { setFixedSize(10, 10); }
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a pen the ellipse fills the 10 by 10 box exactly; an outline would reach past
        // the edge and be clipped.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(rect()));
    }
};

/// A capsule tag: caption2 semibold on the secondary colour at 15 %.
class ManageRowTag final : public QLabel {
public:
    ManageRowTag(const QString& text, const QString& id, QWidget* parent) : QLabel(text, parent)
    {
        setObjectName(id);
        setAccessibleName(text);
        QFont f = font();
        // Scales the inherited size, so a 10-point font becomes 8 points.
        f.setPointSizeF(f.pointSizeF() * 0.8);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setContentsMargins(6, 2, 6, 2);
        harnessui::setTextColor(this, ConsolePalette::muted);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = ConsolePalette::muted.resolve(this);
        fill.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half a pixel comes off each side, and half the remaining height is the radius, which
        // makes the ends full half circles. A tag of 60 by 20 gives a box of 59 by 19 with radius
        // 9.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Qt allows one active painter per widget, so this one must end before QLabel opens its
        // own to draw the text over the fill.
        p.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

ManageHarnessRow::ManageHarnessRow(HarnessManageStore* store, HarnessProfile row, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_row(std::move(row))
{
    setObjectName(QStringLiteral("manage-harness-row-") + m_row.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_dot = new ManageRowDot(this);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_name = harnessui::text(QString(), QStringLiteral("manage-harness-name"), ConsolePalette::text, harnessui::headline(), this);
    m_name->setWordWrap(false);
    header->addWidget(m_name);
    m_origin = new ManageRowTag(QString(), QStringLiteral("manage-harness-origin"), this);
    header->addWidget(m_origin);
    m_hidden = new ManageRowTag(QStringLiteral("Hidden"), QStringLiteral("manage-harness-hidden"), this);
    header->addWidget(m_hidden);
    header->addStretch(1);
    column->addLayout(header);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("manage-harness-actions"));
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_hide = harnessui::button(QString(), QStringLiteral("manage-harness-hide"), m_actions);
    actions->addWidget(m_hide);
    m_remove = harnessui::button(QStringLiteral("Remove"), QStringLiteral("manage-harness-remove"), m_actions);
    // A destructive action: its title in red.
    QPushButton* remove = m_remove;
    // Starts from the button's current palette and replaces one role, so its other colours stay as
    // they are.
    Appearance::follow(remove, [remove] {
        QPalette palette = remove->palette();
        palette.setColor(QPalette::ButtonText, ConsolePalette::danger.resolve(remove));
        remove->setPalette(palette);
    });
    actions->addWidget(m_remove);
    m_test = harnessui::button(QStringLiteral("Test"), QStringLiteral("manage-harness-test"), m_actions);
    actions->addWidget(m_test);
    actions->addStretch(1);
    column->addWidget(m_actions);

    HarnessManageStore* s = m_store;
    connect(m_hide, &QPushButton::clicked, this, [this, s] {
        // The copy fixes both the target and the direction of the switch: the task negates the
        // hidden state as it was at the click, even if setProfile() replaces m_row meanwhile.
        const HarnessProfile profile = m_row;
        OwnedTask::start(this, QStringLiteral("harness hide"),
                         [s, profile](CancellationToken) { return s->setHidden(profile, !profile.isHidden()); });
    });
    connect(m_remove, &QPushButton::clicked, this, [this, s] {
        // The first press only sets the flag and changes the title to the question; no task starts
        // until a press finds the row armed.
        if (!m_armed) {
            m_armed = true;
            refreshState();
            return;
        }
        const HarnessProfile profile = m_row;
        OwnedTask::start(this, QStringLiteral("harness remove"), [s, profile](CancellationToken) { return s->remove(profile); });
    });
    connect(m_test, &QPushButton::clicked, this, &ManageHarnessRow::toggleTest);
    connect(m_store, &HarnessManageStore::busyChanged, this, &ManageHarnessRow::refreshState);
    refreshState();
}

// Expects a profile with the same id, because the object name is built from the id in the
// constructor and not renewed here. An equal profile returns early and leaves the widgets alone.
void ManageHarnessRow::setProfile(HarnessProfile row)
{
    if (row == m_row) return;
    m_row = std::move(row);
    refreshState();
}

// The flag flips first, then the panel is built or torn down to match. Each opening makes a new
// run and a new panel, so nothing carries over from the previous test.
void ManageHarnessRow::toggleTest()
{
    m_testing = !m_testing;
    if (m_testing) {
        auto* run = new HarnessTestRun(m_store->api(), m_row.id, &m_store->clock(), m_store->errors());
        m_panel = new HarnessTestPanel(m_row, m_store->machines(), run, this);
        // The cast holds because the constructor installs a QVBoxLayout on the row. The panel goes
        // below the action line and outside m_actions, so disabling the actions does not disable
        // it.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_panel);
        m_panel->show();
    } else if (m_panel) {
        m_panel->hide(); // stops the run's following
        // Deletion waits for the event loop, while the pointer is cleared at once so that
        // testPanel() returns null from here on.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    refreshState();
}

void ManageHarnessRow::refreshState()
{
    const bool custom = m_row.isCustom();
    // The dot's colour is a plain field that triggers no repaint, hence the explicit update()
    // after it. The cast is needed because the header holds the dot as a QWidget; its class is
    // local to this file.
    static_cast<ManageRowDot*>(m_dot)->color = CLIBrandColor::of(CLIKind(m_row.id), m_store->catalogStore().catalog());
    m_dot->update();
    m_name->setText(m_row.label);
    m_name->setAccessibleName(m_row.label);
    m_origin->setText(custom ? QStringLiteral("Added") : QStringLiteral("Built-in"));
    m_origin->setAccessibleName(m_origin->text());
    m_hidden->setVisible(m_row.isHidden());
    m_hide->setText(m_row.isHidden() ? QStringLiteral("Show in pickers") : QStringLiteral("Hide from pickers"));
    m_hide->setAccessibleName(m_hide->text());
    m_remove->setVisible(custom);
    m_remove->setText(m_armed ? QStringLiteral("Remove ") + m_row.label + QStringLiteral("? Tap again") : QStringLiteral("Remove"));
    m_remove->setAccessibleName(m_remove->text());
    m_test->setVisible(custom);
    m_test->setText(m_testing ? QStringLiteral("Hide test") : QStringLiteral("Test"));
    m_test->setAccessibleName(m_test->text());
    // Disabling the container disables all three buttons together, so no second action on this CLI
    // can start from the row while its id is busy.
    m_actions->setEnabled(!m_store->busy().contains(m_row.id));
}

} // namespace tolvane
