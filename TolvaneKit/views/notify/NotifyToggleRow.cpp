/*
 * Builds the pieces of the notification form: a switch row with its help and readiness note, and
 * the helpers that frame a group and write its small texts. A click travels outwards as `flipped`
 * with the toggle's id, while values come back through `display`, which stays silent, so the owner
 * decides what a click means. Notes and result lines share one pattern: no value hides the label,
 * a value sets text, colour and a property before the label is shown.
 */
#include "TolvaneKit/views/notify/NotifyToggleRow.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr DynamicColor kNotifyOrange = DynamicColor::fixed(ColorComponents::rgb8(255, 149, 0));

} // namespace

NotifyToggleRow::NotifyToggleRow(const NotifyToggle& toggle, QWidget* parent) : QWidget(parent), m_toggle(toggle)
{
    // Object names derive from the toggle's id: "x" gives "x-row", "x" for the switch itself,
    // "x-help" and "x-note".
    setObjectName(toggle.id + QStringLiteral("-row"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    m_switch = new AccentSwitch(toggle.label, this);
    m_switch->setObjectName(toggle.id);
    m_switch->setAccessibleName(toggle.label);
    m_switch->label()->setTextFormat(Qt::PlainText);
    layout->addWidget(m_switch);
    QLabel* help = NotifyForm::caption(toggle.help, this);
    help->setObjectName(toggle.id + QStringLiteral("-help"));
    layout->addWidget(help);
    m_note = new DesignLabel(QString(), DesignFont::system(11, QFont::DemiBold), ConsolePalette::live, this);
    m_note->setObjectName(toggle.id + QStringLiteral("-note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->hide();
    layout->addWidget(m_note);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { Q_EMIT flipped(m_toggle.id, on); });
}

void NotifyToggleRow::display(bool on)
{
    if (m_switch->isOn() == on) return;
    // Without the block, `toggled` would emit `flipped`, and a value merely shown would reach the
    // owner as if it were a click.
    const QSignalBlocker quiet(m_switch);
    m_switch->setOn(on);
    m_switch->update();
}

void NotifyToggleRow::setNote(const std::optional<std::pair<QString, bool>>& note)
{
    // The cast holds because the constructor makes `m_note` a `DesignLabel`, though the member is
    // declared as a `QLabel`.
    auto* label = static_cast<DesignLabel*>(m_note);
    if (!note) {
        label->hide();
        return;
    }
    label->setText(note->first);
    label->setColor(note->second ? ConsolePalette::live : kNotifyOrange);
    label->setProperty("good", note->second);
    label->show();
}

QWidget* NotifyForm::section(const QString& title, QWidget* body, const QString& footer, QWidget* parent)
{
    auto* box = new QWidget(parent);
    // "New sessions" becomes "ntf-section-new-sessions", and its heading adds "-title". An empty
    // title gives the bare name "ntf-section-" and no heading.
    QString slug = title.toLower();
    slug.replace(QLatin1Char(' '), QLatin1Char('-'));
    box->setObjectName(QStringLiteral("ntf-section-") + slug);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 10, 0, 4);
    layout->setSpacing(6);
    if (!title.isEmpty()) {
        auto* heading = new DesignLabel(title.toUpper(), DesignFont::system(11, QFont::DemiBold), SystemColors::secondary, box);
        heading->setHeading(true);
        heading->setObjectName(box->objectName() + QStringLiteral("-title"));
        layout->addWidget(heading);
    }
    body->setParent(box);
    layout->addWidget(body);
    if (!footer.isEmpty()) layout->addWidget(caption(footer, box));
    return box;
}

QLabel* NotifyForm::caption(const QString& text, QWidget* parent)
{
    QLabel* label = wrappedLabel(text, DesignFont::system(11), &SystemColors::secondary, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void NotifyForm::setResultLine(QLabel* label, const std::optional<QString>& text, bool ok)
{
    if (!text) {
        label->hide();
        return;
    }
    label->setText(*text);
    // A plain `QLabel` keeps its colour but still gets the text and the "ok" property.
    if (auto* design = qobject_cast<DesignLabel*>(label)) design->setColor(ok ? ConsolePalette::live : ConsolePalette::danger);
    label->setProperty("ok", ok);
    label->show();
}

} // namespace tolvane
