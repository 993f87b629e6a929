/*
 * Makes small status widgets for other views. Two private classes paint their own rounded
 * background, one behind a spinner with text and one behind a label, and the free functions create
 * them or plain caption lines, set the object name and return the widget. Colours are resolved
 * against the widget that uses them, at paint time for the backgrounds and through a callback for
 * the badge's text.
 */
#include "TolvaneKit/views/cliupdates/CLIUpdateCapsules.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace tolvane::cliupdates {

namespace {

// The layout places the spinner and the text; this class itself paints only the raised panel and
// its outline beneath them.
class UpdatingCapsule final : public QWidget {
public:
    explicit UpdatingCapsule(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(6);
        row->addWidget(new ActivitySpinner(this, 12));
        auto* text = clisignin::textLine(QStringLiteral("Updating\u2026"), QStringLiteral("cli-update-updating-text"), ConsolePalette::text, 0.9,
                                         QFont::Medium, this);
        text->setWordWrap(false);
        row->addWidget(text, 1);
        setAccessibleName(QStringLiteral("Updating\u2026"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moving each edge in by half a pixel keeps the outline inside the widget. A 100 by 30
        // widget gives a 99 by 29 box, and a radius of half the height, 14.5, makes the ends full
        // half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(path, ConsolePalette::panelRaised.resolve(this));
        p.setPen(QPen(ConsolePalette::line.resolve(this), 0.5));
        p.drawPath(path);
    }
};

class UpdatedBadge final : public QLabel {
public:
    UpdatedBadge(const QString& text, bool filled, QWidget* parent) : QLabel(text, parent), m_filled(filled)
    {
        // Only the filled form needs padding, to keep the text off the rounded ends; the plain
        // form takes no extra room.
        if (filled) setContentsMargins(10, 5, 10, 5);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_filled) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QColor fill = ConsolePalette::live.resolve(this);
            fill.setAlphaF(0.14);
            QPainterPath path;
            const QRectF box(rect());
            path.addRoundedRect(box, box.height() / 2, box.height() / 2);
            p.fillPath(path, fill);
        }
        // The label draws its text last, since the fill would otherwise cover it.
        QLabel::paintEvent(event);
    }

private:
    bool m_filled;
};

// Sets the label's text colour in a callback given to Appearance::follow, so each run resolves the
// colour afresh instead of keeping one fixed value.
void cliUpdatesColour(QLabel* label, DynamicColor color)
{
    Appearance::follow(label, [label, color] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color.resolve(label));
        label->setPalette(palette);
    });
}

} // namespace

QWidget* updatingCapsule(const QString& id, QWidget* parent)
{
    auto* capsule = new UpdatingCapsule(parent);
    capsule->setObjectName(id);
    return capsule;
}

QLabel* updatedBadge(const QString& title, const QString& id, bool filled, QWidget* parent)
{
    auto* badge = new UpdatedBadge(QStringLiteral("\u2714 ") + title, filled, parent);
    badge->setObjectName(id);
    // The check mark is only in the visible text; the accessible name is the bare title.
    badge->setAccessibleName(title);
    QFont f = badge->font();
    // Scales the label's own font, so 10 points become 9.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(QFont::Medium);
    badge->setFont(f);
    cliUpdatesColour(badge, ConsolePalette::live);
    return badge;
}

QLabel* dangerCaption(const QString& text, const QString& id, QWidget* parent)
{
    QLabel* label = clisignin::textLine(text, id, ConsolePalette::danger, 0.85, QFont::Normal, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* mutedCaption(const QString& text, const QString& id, QWidget* parent)
{
    QLabel* label = clisignin::textLine(text, id, ConsolePalette::muted, 0.85, QFont::Normal, parent);
    // Keeps the caption on one line, unlike dangerCaption(), whose messages may be long.
    label->setWordWrap(false);
    return label;
}

} // namespace tolvane::cliupdates
