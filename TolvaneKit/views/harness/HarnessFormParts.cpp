/*
 * Assembles form widgets whose object names double as lookup keys: section and symbolLine derive
 * child names from the id they get, and sectionFooter and symbolLineText find those children again
 * by the same suffixes. Labels made by text get their colour through setTextColor, which keeps the
 * current colour in a small object owned by the label, so an appearance change repaints with the
 * latest one. choice turns a ChoiceField into a picker with fixed wording, and options makes its
 * list from value and label pairs. Ownership follows Qt parents, so callers hold plain pointers.
 */
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::harnessui {

namespace {

/// The rounded panel a section's rows sit on.
class HarnessSectionPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ConsolePalette::line.resolve(this), 1));
        p.setBrush(ConsolePalette::panel.resolve(this));
        // The pen is centred on the path, so the half-unit inset keeps the whole border inside the
        // widget: a left edge at x = 0.5 with width 1 covers 0 to 1. Without it the outer half
        // would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

QFont caption(QFont::Weight weight)
{
    return DesignFont::system(11, weight);
}

QFont subheadline()
{
    return DesignFont::system(12);
}

QFont headline()
{
    return DesignFont::headline();
}

namespace {

/// The colour a label follows; one per label, so a new colour replaces the old.
class HarnessTextColor final : public QObject {
public:
    // The label is the parent, so the colour lives as long as the label does. The object name is
    // how setTextColor finds it again.
    HarnessTextColor(QLabel* label, DynamicColor color) : QObject(label), color(color) { setObjectName(QStringLiteral("harness-text-color")); }
    DynamicColor color;
};

// Starts from a copy of the label's own palette, so roles other than the text colour stay as they
// were.
void applyHarnessTextColor(QLabel* label, const DynamicColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(label));
    label->setPalette(palette);
}

} // namespace

// The first call stores the colour and registers one follower; later calls only swap the stored
// colour. Registering again would leave an older callback that could paint an outdated colour.
void setTextColor(QLabel* label, const DynamicColor& color)
{
    if (auto* found = label->findChild<QObject*>(QStringLiteral("harness-text-color"), Qt::FindDirectChildrenOnly)) {
        // The cast relies on the name alone, so no other direct child of the label may use it. The
        // class has no Q_OBJECT, which rules out qobject_cast.
        static_cast<HarnessTextColor*>(found)->color = color;
        applyHarnessTextColor(label, color);
        return;
    }
    auto* held = new HarnessTextColor(label, color);
    // The callback reads the colour through held when it runs, not a copy taken now, and so picks
    // up later changes.
    Appearance::follow(label, [label, held] { applyHarnessTextColor(label, held->color); });
}

QLabel* text(const QString& text, const QString& id, const DynamicColor& color, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(id);
    label->setAccessibleName(text);
    // Markup in the text shows as typed characters; Qt would otherwise guess whether the string is
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// An id of "hosted-provider" names the box itself, the panel "hosted-provider-rows" and the footer
// "hosted-provider-footer". An empty header or footer creates no label at all.
QWidget* section(const QString& id, const QString& header, const QString& footer, QVBoxLayout** rows, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(id);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        QLabel* title = text(header, id + QStringLiteral("-header"), ConsolePalette::muted, caption(QFont::DemiBold), box);
        title->setContentsMargins(12, 0, 0, 0);
        column->addWidget(title);
    }
    auto* panel = new HarnessSectionPanel(box);
    panel->setObjectName(id + QStringLiteral("-rows"));
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(14, 10, 14, 10);
    inner->setSpacing(10);
    column->addWidget(panel);
    if (!footer.isEmpty()) {
        QLabel* foot = text(footer, id + QStringLiteral("-footer"), ConsolePalette::muted, caption(), box);
        foot->setContentsMargins(12, 0, 12, 0);
        column->addWidget(foot);
    }
    // A caller that adds no rows may pass null.
    if (rows) *rows = inner;
    return box;
}

// Works from the section's current object name, so renaming a section after it was built breaks
// the lookup. The result is null when the footer was empty.
QLabel* sectionFooter(QWidget* section)
{
    return section->findChild<QLabel*>(section->objectName() + QStringLiteral("-footer"), Qt::FindDirectChildrenOnly);
}

QWidget* symbolLine(const QString& symbol, const QString& textValue, const QString& id, const DynamicColor& color, const QFont& font,
                    QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(id + QStringLiteral("-line"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(line);
    icon->setObjectName(id + QStringLiteral("-symbol"));
    // The icon is a square as tall as one line of the font, and so lines up with the first line
    // when the text wraps.
    const int px = QFontMetrics(font).height();
    Appearance::follow(icon, [icon, symbol, color, px] {
        const qreal dpr = icon->devicePixelRatioF();
        // Rendered in device pixels and then tagged with the ratio to stay sharp: 16 units at a
        // ratio of 1.5 give a 24-pixel image shown at size 16.
        QImage image = SymbolIcon::symbolImage(symbol, int(px * dpr), color.resolve(icon));
        image.setDevicePixelRatio(dpr);
        icon->setPixmap(QPixmap::fromImage(image));
    });
    icon->setFixedSize(px, px);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text(textValue, id, color, font, line), 1);
    return line;
}

QLabel* symbolLineText(QWidget* line)
{
    // Reverses the naming in symbolLine: "note-line" loses its last 5 characters and gives "note",
    // the text label's name. A changed suffix needs a changed count here.
    const QString id = line->objectName().chopped(5); // "-line"
    return line->findChild<QLabel*>(id, Qt::FindDirectChildrenOnly);
}

QPushButton* button(const QString& title, const QString& id, QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    b->setObjectName(id);
    b->setAccessibleName(title);
    // Keeps Return in a dialog's text field from pressing this button, since push buttons inside a
    // QDialog are auto-default otherwise.
    b->setAutoDefault(false);
    return b;
}

// Takes the field by value so that its options and callbacks can be moved out; the id is copied
// and still valid when the row is named at the end.
FilterablePickerRow<QString>* choice(ChoiceField field, QWidget* parent)
{
    FilterablePickerRow<QString>::Options o;
    o.title = field.title;
    o.selection = std::move(field.selection);
    o.options = std::move(field.options);
    o.placeholder = QStringLiteral("Choose\u2026");
    o.prompt = field.prompt;
    o.emptyMessage = QStringLiteral("No matches");
    o.showsLabel = field.showsLabel;
    o.style = field.style;
    o.presentation = FilterablePickerPresentation::automatic;
    o.autoFocusOnDesktop = true;
    o.allowsClearSelection = false;
    o.onSelect = std::move(field.onSelect);
    auto* row = new FilterablePickerRow<QString>(std::move(o), parent);
    row->setObjectName(field.id);
    return row;
}

// Keeps the order of the pairs and does not drop duplicates, so values should be distinct for a
// selection to match a single option.
QList<FilterableOption<QString>> options(const QList<QPair<QString, QString>>& pairs)
{
    QList<FilterableOption<QString>> out;
    for (const auto& [value, label] : pairs) {
        FilterableOption<QString> o;
        o.id = value;
        o.title = label;
        o.searchID = value;
        out.append(o);
    }
    return out;
}

} // namespace tolvane::harnessui
