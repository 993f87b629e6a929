/*
 * Shows one snapshot of session facts as a rounded card of labelled rows, and replaces all rows
 * when the snapshot changes. setInputs compares and stores the snapshot; rebuild then empties the
 * layout and makes the rows again through row and addRow. The small widgets in the unnamed
 * namespace take their values at construction, so new state reaches them only by a rebuild. A
 * press on a copy button writes the clipboard first and then emits a signal. The "Copied" wording
 * appears only when the owner answers with new inputs that carry the flag.
 */
#include "TolvaneKit/views/header/SessionInformationCard.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/models/animation/WorkingHue.h"
#include "TolvaneKit/platform/Clipboard.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

// The leading symbol of a card row, 22 points wide, in `text2`.
class InfoCardSymbol final : public QWidget {
public:
    InfoCardSymbol(const QString& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol)
    {
        // The symbol is painted 18 x 18 with a margin of 2 on each side, 2 + 18 + 2 = 22, which is
        // also the width of the leading slot that row makes.
        setFixedSize(22, 22);
        // The colour is resolved inside paintEvent, so a change of appearance needs a repaint and
        // nothing else.
        Appearance::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(p, QRectF(2, 2, 18, 18), m_symbol, RedesignPalette::text2.resolve(this));
    }

private:
    QString m_symbol;
};

// A 1-point rule from 14 points in to the trailing edge, in `line`.
class InfoCardDivider final : public QWidget {
public:
    explicit InfoCardDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        Appearance::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The start moves in by the row padding and the width shrinks by the same amount, so the
        // rule ends at the right edge: with a padding of 14 and a width of 300 it covers x from 14
        // to 300.
        p.fillRect(QRect(TitleSheetType::rowPadding, 0, width() - TitleSheetType::rowPadding, 1),
                   RedesignPalette::line.resolve(this));
    }
};

// The context gauge: a 70 x 5 capsule in `surface3` with the used share in `text2`.
class InfoCardGauge final : public QWidget {
public:
    // The ratio is the used share, where 1 fills the capsule. It is fixed for the life of the
    // widget; rebuild makes a gauge only when a ratio can be given.
    InfoCardGauge(double ratio, QWidget* parent) : QWidget(parent), m_ratio(ratio)
    {
        setObjectName(QStringLiteral("title-sheet-context-gauge"));
        setFixedSize(70, 5);
    }
    double ratio() const { return m_ratio; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface3.resolve(this));
        p.drawRoundedRect(QRectF(0, 0, 70, 5), 2.5, 2.5);
        // At zero only the empty track is drawn. Otherwise the fill is a share of the 70 points,
        // so a ratio of 0.4 gives 28 points.
        if (m_ratio > 0) {
            p.setBrush(RedesignPalette::text2.resolve(this));
            p.drawRoundedRect(QRectF(0, 0, 70 * m_ratio, 5), 2.5, 2.5);
        }
    }

private:
    double m_ratio;
};

// The status value: the 7-point dot, then the status text (two lines at most).
// A pulsing live activity draws its text in the working hue with the shimmer,
// repainting only itself while shown.
class InfoCardStatus final : public QWidget {
public:
    // Copies what it needs from the info, so the widget does not depend on it afterwards. The
    // clock must not be null, because paintEvent reads it without a check.
    InfoCardStatus(const SessionTitleInfo& info, Clock* clock, QWidget* parent)
        : QWidget(parent), m_clock(clock), m_timer(new QTimer(this))
    {
        setObjectName(QStringLiteral("title-sheet-status-value"));
        m_text = info.statusLine();
        m_live = info.live;
        m_activity = info.activity;
        // All three conditions are needed: a session that is not live keeps still even if its last
        // activity is one that pulses.
        m_pulses = info.live && info.activity && info.activity->pulses();
        // Takes the room left in its row; wraps to a second line only when
        // the text does not fit there.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumWidth(80);
        // 50 ms gives about 20 repaints a second. The timer is only set up here; showEvent starts
        // it.
        m_timer->setInterval(50);
        connect(m_timer, &QTimer::timeout, this, [this] { update(); });
        Appearance::follow(this, [this] { update(); });
    }
    QString text() const { return m_text; }
    // The order of the checks decides the colour. Pulsing wins and takes the hue for the given
    // wall time; a session that is not live is muted whatever its activity; a live one without an
    // activity counts as plainly live. Only then is the state looked at, and states not named in
    // the switch also get the live colour.
    QColor textColor(ColorScheme scheme, qint64 wallMs) const
    {
        if (m_pulses) {
            const auto hue = WorkingHue::componentsAtWallMs(wallMs, scheme == ColorScheme::dark);
            return QColor::fromRgbF(float(hue.red), float(hue.green), float(hue.blue));
        }
        if (!m_live) return RedesignPalette::muted.resolve(scheme);
        if (!m_activity) return RedesignPalette::statusLive.resolve(scheme);
        switch (m_activity->state) {
        case SessionActivity::State::idle:
        case SessionActivity::State::locked: return RedesignPalette::statusIdle.resolve(scheme);
        case SessionActivity::State::waiting: return RedesignPalette::statusNeedsYou.resolve(scheme);
        case SessionActivity::State::disconnected:
        case SessionActivity::State::failed: return RedesignPalette::statusClosed.resolve(scheme);
        default: return RedesignPalette::statusLive.resolve(scheme);
        }
    }
    // The width is dot 7, gap 6, text and 2 spare points, capped at 240. A text 100 wide asks for
    // 115 and one line; a text 300 wide comes to 315, so it asks for 240 and the height of two
    // lines.
    QSize sizeHint() const override
    {
        const QFontMetricsF m(TitleSheetType::row());
        const double w = 7 + 6 + m.horizontalAdvance(m_text) + 2;
        const int lines = w > 240 ? 2 : 1;
        return {int(std::ceil(std::min(w, 240.0))), int(std::ceil(m.lineSpacing() * lines))};
    }

protected:
    void showEvent(QShowEvent*) override
    {
        // Only a pulsing status needs frames; the others repaint on demand. Hiding the widget,
        // which rebuild also does to old rows, stops the timer again.
        if (m_pulses) m_timer->start();
    }
    void hideEvent(QHideEvent*) override { m_timer->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::of(this);
        const qint64 wallMs = m_clock->now().toMSecsSinceEpoch();
        const QFontMetricsF m(TitleSheetType::row());
        // The 13 points kept free are the dot (7) and its gap (6). In a width of 200 a text 100
        // wide gets min(187, 102) = 102, so it starts at x 98 and the dot sits from 85 to 92,
        // directly before the text and not at the left edge.
        const double textWidth = std::min(width() - 13.0, m.horizontalAdvance(m_text) + 2);
        const QRectF textRect(width() - textWidth, 0, textWidth, height());
        const QRectF dotRect(textRect.left() - 6 - 7, height() / 2.0 - 3.5, 7, 7);
        // A live session without an activity is drawn from a default SessionActivity; one that is
        // not live gets a grey dot, matching its muted text.
        const SessionStatusDot dot = m_live ? SessionStatusDot(m_activity.value_or(SessionActivity{}), 7)
                                            : SessionStatusDot(SessionActivity::Tint::grey, 7);
        dot.paint(p, dotRect, scheme, wallMs, m_timer->isActive());
        const QColor color = textColor(scheme, wallMs);
        // The shimmer is used only when the text fits on one line. A longer pulsing text falls
        // through to the wrapped drawing below, still in the working hue.
        if (m_pulses && m.horizontalAdvance(m_text) <= textWidth) {
            WorkingWord::paint(p, textRect, m_text, TitleSheetType::row(), color, wallMs, true, m_timer->isActive());
            return;
        }
        p.setFont(TitleSheetType::row());
        p.setPen(color);
        p.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    }

private:
    Clock* m_clock;
    QTimer* m_timer;
    QString m_text;
    bool m_live = true;
    bool m_pulses = false;
    std::optional<SessionActivity> m_activity;
};

// Makes a label that shows its text literally, so markup in a name or label from outside is not
// interpreted. The colour goes into the label's own palette and is resolved again by the
// appearance callback.
QLabel* infoCardText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // The callback can run long after this call has returned, so it captures a copy of the colour
    // and not the reference parameter.
    const DynamicColor c = color;
    Appearance::follow(label, [label, c] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c.resolve(label));
        label->setPalette(p);
    });
    return label;
}

// The copy button of the id row: "Copy" / "Copied" on a `surface3` capsule.
class InfoCardCopyButton final : public QPushButton {
public:
    // The copied flag picks both the word and the symbol once. The button does not switch its own
    // face when pressed; the rebuild after the press makes a new one with the flag set.
    InfoCardCopyButton(bool copied, QWidget* parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("title-sheet-copy-id"));
        setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
        m_symbol = copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
        QFont f = TitleSheetType::small();
        f.setWeight(QFont::Medium);
        setFont(f);
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        const QFontMetricsF m(f);
        // The width is padding 11, symbol 13, gap 4, text and padding 11, so a text 30 wide gives
        // 69. The positions in paintEvent use the same numbers and must change together with
        // these.
        setFixedSize(int(std::ceil(11 + 13 + 4 + m.horizontalAdvance(text()) + 11)), 28);
        Appearance::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface3.resolve(this));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        const QColor c = RedesignPalette::text.resolve(this);
        // The top of 7.5 centres the symbol in the height of 28: (28 - 13) / 2.
        SymbolIcon::paint(p, QRectF(11, 7.5, 13, 13), m_symbol, c);
        p.setFont(font());
        p.setPen(c);
        p.drawText(QRectF(11 + 13 + 4, 0, width() - 28 - 11, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString m_symbol;
};

// The working folder: its path (or "Copied"), shortened in the middle and
// aligned to the trailing edge; the whole rectangle copies it.
class InfoCardFolderButton final : public QAbstractButton {
public:
    InfoCardFolderButton(const QString& path, bool copied, QWidget* parent) : QAbstractButton(parent), m_path(path)
    {
        setObjectName(QStringLiteral("title-sheet-copy-folder"));
        // The button keeps the full text. Shortening happens in shownText at each paint, so a
        // wider card shows more of the path without a rebuild.
        setText(copied ? QStringLiteral("Copied") : path);
        setToolTip(path.toHtmlEscaped());
        setAccessibleName(copied ? QStringLiteral("Copied") : QStringLiteral("Working folder, ") + path);
        setAccessibleDescription(QStringLiteral("Tap to copy the full path"));
        setCursor(Qt::PointingHandCursor);
        QFont f = DesignFont::monospaced(12);
        setFont(f);
        // The Expanding policy is what row tests for to hand this widget all the space left in its
        // row. With another policy the path would be held at its size hint after a flexible gap.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(40);
        setFixedHeight(int(std::ceil(QFontMetricsF(f).height())) + 4);
        setContextMenuPolicy(Qt::CustomContextMenu);
        Appearance::follow(this, [this] { update(); });
    }
    // Gives the text as it is painted, cut in the middle for the current width so that both the
    // start and the last folder of a long path can stay readable. The width is kept from going
    // below zero.
    QString shownText() const
    {
        return QFontMetricsF(font()).elidedText(text(), Qt::ElideMiddle, std::max(0, width()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(RedesignPalette::muted.resolve(this));
        p.drawText(QRectF(rect()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
    }

private:
    QString m_path;
};

} // namespace

// A null clock is replaced by the system clock, because the status row reads the clock without a
// check. The clipboard and the logo factory may stay empty; copy and rebuild test for that. No
// rows exist until the first setInputs.
SessionInformationCard::SessionInformationCard(LogoFactory logo, Clipboard* clipboard, Clock* clock, QWidget* parent)
    : QFrame(parent)
    , m_logo(std::move(logo))
    , m_clipboard(clipboard)
    , m_clock(clock ? clock : Clock::system())
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("title-sheet-information-card"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    Appearance::follow(this, [this] { update(); });
}

void SessionInformationCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(RedesignPalette::group.resolve(this));
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

void SessionInformationCard::setInputs(Inputs inputs)
{
    // The m_built test lets the first call through even when its inputs equal the default ones;
    // without it such a card would stay empty. Later equal inputs cost one comparison and leave
    // the widgets alone.
    if (m_built && inputs == m_inputs) return;
    m_inputs = std::move(inputs);
    rebuild();
}

// Reads the labels back from the layout. Only direct items of the card are looked at, and dividers
// are passed over because they carry no "rowLabel" property.
QStringList SessionInformationCard::rowLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* w = m_rows->itemAt(i)->widget();
        if (!w) continue;
        const QVariant label = w->property("rowLabel");
        if (label.isValid()) labels.append(label.toString());
    }
    return labels;
}

// Without a clipboard the write is skipped.
void SessionInformationCard::copy(const QString& text)
{
    if (m_clipboard) m_clipboard->setText(text);
}

// Lays out one row as leading slot, label and value, and takes lead and value into its own widget
// tree, so callers may pass widgets with no parent. Either may be null. The label is also stored
// as a property for rowLabels.
QWidget* SessionInformationCard::row(const QString& label, QWidget* lead, QWidget* value)
{
    auto* r = new QWidget(this);
    r->setProperty("rowLabel", label);
    auto* h = new QHBoxLayout(r);
    h->setSpacing(12);
    auto* slot = new QWidget(r);
    // The slot keeps its width of 22 even without a lead, so the labels of all rows start at the
    // same x.
    slot->setFixedWidth(22);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (lead) {
        lead->setParent(slot);
        slotLayout->addWidget(lead, 0, Qt::AlignCenter);
    }
    h->addWidget(slot, 0, Qt::AlignVCenter);
    QLabel* name = infoCardText(label, TitleSheetType::row(), RedesignPalette::text, r);
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    h->addWidget(name, 0, Qt::AlignVCenter);
    h->addSpacing(8);
    if (value) {
        value->setParent(r);
        // A value that stretches takes all the room left; any other sits at
        // the trailing edge after a flexible gap.
        const bool stretches = value->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
        if (!stretches) h->addStretch(1);
        // A horizontal alignment would hold a stretching value at its size hint.
        h->addWidget(value, stretches ? 1 : 0, stretches ? Qt::AlignVCenter : Qt::AlignVCenter | Qt::AlignRight);
    } else {
        h->addStretch(1);
    }
    TitleSheetType::titleSheetRow(r);
    return r;
}

// The divider goes in before every row but the first, so none stands at the top or the bottom:
// three rows give five layout items. A row that is left out takes its divider with it.
void SessionInformationCard::addRow(QWidget* r)
{
    if (m_rows->count() > 0) m_rows->addWidget(new InfoCardDivider(this));
    m_rows->addWidget(r);
}

// Empties the card and makes the rows again from m_inputs, top to bottom. It can run inside the
// click of one of its own buttons, since the signal sent by that click may lead the owner straight
// back to setInputs.
void SessionInformationCard::rebuild()
{
    m_built = true;
    ++m_rebuilds;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the card at once (a lookup must not find it), deleted
            // later (it may be the button whose press led here).
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting the item does not delete its
        // widget, so the two are disposed of separately.
        delete item;
    }
    const SessionTitleInfo& info = m_inputs.info;
    const auto muted = [this](const QString& text) {
        return infoCardText(text, TitleSheetType::row(), RedesignPalette::muted, this);
    };

    addRow(row(QStringLiteral("Machine"), new InfoCardSymbol(info.machineSymbol, this), muted(info.machineName)));
    // The factory is called at every rebuild and must return a fresh widget each time, since the
    // previous logo is deleted together with its row. Without a factory, or when it returns null,
    // the slot stays blank.
    QWidget* logo = m_logo ? m_logo(20) : nullptr;
    if (logo) logo->setFixedSize(20, 20);
    addRow(row(QStringLiteral("CLI"), logo, muted(info.cliName)));
    if (SessionInformationCardText::showsModelRow(m_inputs.model)) {
        QWidget* r = row(QStringLiteral("Model"), new InfoCardSymbol(QStringLiteral("cpu"), this),
                         muted(SessionInformationCardText::modelInfoLabel(m_inputs.model)));
        r->setObjectName(QStringLiteral("title-sheet-current-model"));
        addRow(r);
    }
    {
        QWidget* r = row(QStringLiteral("Status"), new InfoCardSymbol(QStringLiteral("waveform.path.ecg"), this),
                         new InfoCardStatus(info, m_clock, this));
        r->setObjectName(QStringLiteral("title-sheet-status"));
        r->setAccessibleName(QStringLiteral("Status, ") + info.statusLine());
        addRow(r);
    }
    const auto& usage = m_inputs.usage;
    // With usage, the context row and its token line form one block, and a cost row may follow.
    // Without usage, one plain row says so, and there is no cost row.
    if (usage) {
        auto* block = new QWidget(this);
        block->setObjectName(QStringLiteral("title-sheet-context"));
        // The block, not the row inside it, is the card's direct item, so the label that rowLabels
        // reads has to sit here.
        block->setProperty("rowLabel", QStringLiteral("Context used"));
        auto* v = new QVBoxLayout(block);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        // Made without a parent; row adopts it further down.
        auto* value = new QWidget;
        auto* vh = new QHBoxLayout(value);
        vh->setContentsMargins(0, 0, 0, 0);
        vh->setSpacing(7);
        // The gauge is added only when a ratio can be worked out from the usage; otherwise the
        // text stands alone.
        if (const auto ratio = SessionInformationCardText::contextRatio(*usage))
            vh->addWidget(new InfoCardGauge(*ratio, value), 0, Qt::AlignVCenter);
        QLabel* text = muted(SessionInformationCardText::contextValue(*usage));
        text->setObjectName(QStringLiteral("title-sheet-context-value"));
        vh->addWidget(text, 0, Qt::AlignVCenter);
        QWidget* contextRow =
            row(QStringLiteral("Context used"),
                new InfoCardSymbol(QStringLiteral("gauge.with.dots.needle.33percent"), this), value);
        // An invalid QVariant removes the property that row has set, so the label is carried by
        // the block alone.
        contextRow->setProperty("rowLabel", QVariant());
        v->addWidget(contextRow);
        QLabel* tokens = infoCardText(SessionInformationCardText::tokenLine(*usage), TitleSheetType::secondary(),
                                      RedesignPalette::dim, block);
        tokens->setObjectName(QStringLiteral("title-sheet-token-line"));
        tokens->setContentsMargins(TitleSheetType::rowPadding, 0, TitleSheetType::rowPadding, 8);
        tokens->setAlignment(Qt::AlignRight);
        v->addWidget(tokens);
        // Joins label, value and token line into one name, so the block can be read out as a
        // whole.
        block->setAccessibleName(QStringLiteral("Context used, ") + text->text() + QStringLiteral(", ") +
                                 tokens->text());
        addRow(block);
        // No cost value means no row at all, not an empty one.
        if (const auto cost = SessionInformationCardText::costValue(*usage)) {
            QLabel* costText = muted(*cost);
            costText->setObjectName(QStringLiteral("title-sheet-api-value-text"));
            QWidget* r = row(SessionInformationCardText::costLabel(*usage),
                             new InfoCardSymbol(QStringLiteral("dollarsign"), this), costText);
            r->setObjectName(QStringLiteral("title-sheet-api-value"));
            // The text is escaped before the line breaks are put in. In the other order the <br>
            // tags would be escaped too and show up as text.
            r->setToolTip(usage->breakdown().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
            addRow(r);
        }
    } else {
        addRow(row(QStringLiteral("Context used"),
                   new InfoCardSymbol(QStringLiteral("gauge.with.dots.needle.33percent"), this),
                   muted(QStringLiteral("Not reported yet"))));
    }
    {
        auto* value = new QWidget;
        auto* h = new QHBoxLayout(value);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        QLabel* shortID = infoCardText(info.shortID(), DesignFont::monospaced(12),
                                       RedesignPalette::muted, value);
        shortID->setObjectName(QStringLiteral("title-sheet-short-id"));
        h->addWidget(shortID, 0, Qt::AlignVCenter);
        auto* copyButton = new InfoCardCopyButton(m_inputs.copied, value);
        // The row shows the short id, but the press copies the full one. The handler holds its own
        // copy of the string, so it does not depend on m_inputs, which a rebuild replaces.
        const QString full = info.sessionID;
        connect(copyButton, &QPushButton::clicked, this, [this, full] {
            copy(full);
            Q_EMIT idCopied();
        });
        h->addWidget(copyButton, 0, Qt::AlignVCenter);
        addRow(row(QStringLiteral("Session ID"), new InfoCardSymbol(QStringLiteral("number"), this), value));
    }
    {
        QWidget* value = nullptr;
        // A missing folder and an empty one are treated alike: a plain label takes the place of
        // the button, so there is nothing to press or copy.
        if (info.workingFolder && !info.workingFolder->isEmpty()) {
            const QString path = *info.workingFolder;
            auto* folder = new InfoCardFolderButton(path, m_inputs.folderCopied, this);
            connect(folder, &QAbstractButton::clicked, this, [this, path] {
                // The clipboard is written before the signal goes out, because the receiver may
                // rebuild the card during the emit.
                copy(path);
                Q_EMIT folderCopied();
            });
            connect(folder, &QWidget::customContextMenuRequested, folder, [this, folder, path](const QPoint& at) {
                QMenu menu(folder);
                menu.setObjectName(QStringLiteral("title-sheet-folder-menu"));
                QAction* item = menu.addAction(QStringLiteral("Copy folder path"));
                item->setIcon(QIcon(QPixmap::fromImage(
                    SymbolIcon::symbolImage(QStringLiteral("doc.on.doc"), 32, RedesignPalette::text.resolve(this)))));
                connect(item, &QAction::triggered, this, [this, path] { copy(path); });
                menu.exec(folder->mapToGlobal(at));
            });
            value = folder;
        } else {
            value = muted(QStringLiteral("Not reported yet"));
        }
        addRow(row(QStringLiteral("Working folder"), new InfoCardSymbol(QStringLiteral("folder"), this), value));
    }
}

} // namespace tolvane
