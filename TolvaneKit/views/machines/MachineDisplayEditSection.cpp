/*
 * Builds the name and icon editor of one machine and keeps it in step with two bindings, which
 * hold the values being edited. Typing in the field or clicking a tile writes through a binding's
 * `set`, and `refresh()` then reads both back through `get` into the field, the tiles and the
 * preview. The setters therefore have to store their value before they return, or the refresh
 * would put the old one back. An owner that changes the values from outside calls `refresh()`
 * itself.
 */
#include "TolvaneKit/views/machines/MachineDisplayEditSection.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One icon tile of the editor's grid: the icon over its caption, an accent
/// wash and a 2-point accent frame when selected, a hairline otherwise.
class MachineIconTile final : public QAbstractButton {
public:
    MachineIconTile(MachineIconChoice choice, QWidget* parent) : QAbstractButton(parent), m_choice(std::move(choice))
    {
        // A click flips the tile's own check mark before `clicked` arrives, even on the tile
        // already selected. Nothing here makes the tiles exclusive: `refresh()` sets every mark
        // again from the icon binding.
        setCheckable(true);
        setAccessibleName(m_choice.label);
        setFixedSize(82, 76);
        setCursor(Qt::PointingHandCursor);
    }
    const MachineIconChoice& choice() const { return m_choice; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The frame's pen is centred on the path, so a 2-point frame reaches 1 point outside it.
        // The inset keeps that inside the widget and leaves a box of 78 by 72.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        const QColor accent = ConsolePalette::accent.resolve(this);
        if (isChecked()) {
            QColor wash = accent;
            wash.setAlphaF(0.15);
            painter.fillPath(path, wash);
            painter.setPen(QPen(accent, 2));
        } else {
            painter.setPen(QPen(ConsolePalette::line.resolve(this), 1));
        }
        painter.drawPath(path);
        const QColor ink = ConsolePalette::text.resolve(this);
        // Half of 25 is 12.5, which centres the icon across the box. It ends 35 points below the
        // box's top and the caption starts at 40, which leaves the caption 72 - 42 = 30 points of
        // height.
        MachineDisplayIcon::paint(painter, QRectF(box.center().x() - 12.5, box.top() + 10, 25, 25), m_choice.id, ink);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter.setFont(small);
        painter.setPen(ink);
        painter.drawText(QRectF(box.left() + 2, box.top() + 40, box.width() - 4, box.height() - 42),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_choice.label);
    }

private:
    MachineIconChoice m_choice;
};

QLabel* editSectionCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

} // namespace

MachineDisplayEditSection::MachineDisplayEditSection(QString machine, Binding name, Binding icon, QWidget* parent)
    : QWidget(parent), m_machine(std::move(machine)), m_name(std::move(name)), m_icon(std::move(icon))
{
    // The parameters have been moved into the members by now, so the body has to read `m_machine`;
    // `machine` no longer holds the key.
    setObjectName(QStringLiteral("machine-display-editor-") + m_machine);
    const QString header = MachineDisplayStore::defaultName(m_machine);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(header, this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    column->addWidget(editSectionCaption(QStringLiteral("Display name"), this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("machine-display-name-") + m_machine);
    m_field->setPlaceholderText(QStringLiteral("Display name"));
    m_field->setAccessibleName(header + QStringLiteral(" display name"));
    // `textEdited` fires for the user's typing only, not for `setText`, so the calls to `setText`
    // in `nameEdited()` and `refresh()` do not come back here.
    connect(m_field, &QLineEdit::textEdited, this, &MachineDisplayEditSection::nameEdited);
    column->addWidget(m_field);

    column->addWidget(editSectionCaption(QStringLiteral("Icon"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const QList<MachineIconChoice>& choices = MachineIconCatalog::choices();
    constexpr int columns = 5;
    // Tiles fill the grid row by row: with five columns, index 7 goes to row 7 / 5 = 1, column 7 %
    // 5 = 2. Each click handler keeps its own copy of the id.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto* tile = new MachineIconTile(choices.at(i), this);
        tile->setObjectName(QStringLiteral("machine-icon-tile-") + choices.at(i).id);
        const QString id = choices.at(i).id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { chooseIcon(id); });
        grid->addWidget(tile, int(i / columns), int(i % columns));
        m_tiles.append(tile);
    }
    column->addLayout(grid);

    auto* previewCaption = new QLabel(QStringLiteral("Session card preview"), this);
    column->addWidget(previewCaption);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("machine-display-preview"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 12, 12, 12);
    cardRow->setSpacing(12);
    auto* tileIcon = new QLabel(card);
    tileIcon->setFixedSize(44, 44);
    tileIcon->setAlignment(Qt::AlignCenter);
    tileIcon->setObjectName(QStringLiteral("machine-display-preview-tile"));
    cardRow->addWidget(tileIcon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* session = new QLabel(QStringLiteral("Your session"), card);
    QFont semibold = session->font();
    semibold.setWeight(QFont::DemiBold);
    session->setFont(semibold);
    texts->addWidget(session);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    meta->addWidget(new QLabel(QStringLiteral("Tolvane ·"), card));
    // Starts without an icon; the `refresh()` that ends the constructor supplies it, along with
    // the preview name.
    m_previewIcon = new MachineDisplayIcon(QString(), 16, card);
    meta->addWidget(m_previewIcon);
    m_previewName = new QLabel(card);
    m_previewName->setObjectName(QStringLiteral("machine-display-preview-name"));
    m_previewName->setTextFormat(Qt::PlainText);
    m_previewName->setWordWrap(true);
    meta->addWidget(m_previewName, 1);
    texts->addLayout(meta);
    cardRow->addLayout(texts, 1);
    column->addWidget(card);

    // The style sheets hold colours as fixed values, so a change of appearance shows only once
    // they are built again here. The card's rule names its object, which keeps the raised
    // background off the labels inside it.
    Appearance::follow(this, [card, tileIcon, previewCaption, this] {
        card->setStyleSheet(QStringLiteral("#machine-display-preview { background: %1; border-radius: 12px; }")
                                .arg(ConsolePalette::panelRaised.resolve(this).name()));
        tileIcon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                    .arg(ConsolePalette::accent.resolve(this).name()));
        const double dpr = devicePixelRatioF();
        // Drawn in device pixels and then tagged with the ratio, so it stays sharp at 22 points: a
        // ratio of 2 gives a 44-pixel image.
        QImage terminal = SymbolIcon::symbolImage(QStringLiteral("terminal"), int(22 * dpr), Qt::black);
        terminal.setDevicePixelRatio(dpr);
        tileIcon->setPixmap(QPixmap::fromImage(terminal));
        previewCaption->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::muted.resolve(this).name()));
    });
    // Has to come last, as it touches the field, the tiles and both preview widgets.
    refresh();
}

// Counts user-perceived characters, so the result can hold more than 40 `QChar`s when some of them
// take several. A name of exactly 40 comes back unchanged.
QString MachineDisplayEditSection::limited(const QString& name)
{
    if (GraphemeText::count(name) <= nameLimit) return name;
    return GraphemeText::prefix(name, nameLimit);
}

void MachineDisplayEditSection::nameEdited(const QString& text)
{
    const QString kept = limited(text);
    if (kept != text) {
        // `setText` moves the cursor to the end, so its place is read first and limited to the
        // shorter text. With 40 plain letters, one more typed at position 5 drops the last letter
        // and leaves the cursor at 6; typed at the end, the cursor goes from 41 back to 40.
        const int cursor = std::min(m_field->cursorPosition(), int(kept.size()));
        m_field->setText(kept);
        m_field->setCursorPosition(cursor);
    }
    // Stored before the refresh, which then finds field and binding equal and leaves the cursor
    // alone.
    m_name.set(kept);
    refresh();
}

void MachineDisplayEditSection::chooseIcon(const QString& id)
{
    m_icon.set(id);
    refresh();
}

// Answers from the tiles' check marks, not from the binding, so it is as current as the last
// `refresh()`. An icon id that the catalogue lacks checks no tile and gives an empty string. The
// casts hold because the constructor puts nothing but `MachineIconTile` into `m_tiles`.
QString MachineDisplayEditSection::selectedIcon() const
{
    for (QWidget* tile : m_tiles)
        if (static_cast<MachineIconTile*>(tile)->isChecked()) return static_cast<MachineIconTile*>(tile)->choice().id;
    return {};
}

void MachineDisplayEditSection::refresh()
{
    const QString name = m_name.get();
    const QString icon = m_icon.get();
    // Setting equal text would still move the cursor to the end and clear the field's undo
    // history, so it is skipped.
    if (m_field->text() != name) m_field->setText(name);
    for (QWidget* widget : std::as_const(m_tiles)) {
        auto* tile = static_cast<MachineIconTile*>(widget);
        tile->setChecked(tile->choice().id == icon);
    }
    m_previewIcon->setIdentifier(icon);
    m_previewName->setText(name);
}

} // namespace tolvane
