/*
 * Lays out and paints a chat composer over a controller that holds its state. The constructor
 * builds the child widgets and wires their signals to the controller and the draft. When the
 * controller reports a change, refresh() copies its state into the widgets and ends in
 * applySize(), which chooses between card and pill and sets the card's height. Sizes flow back
 * through measure(), which reports natural heights to the controller; a height that moved comes
 * back as another change. Painting is split: the surface fills its own rounded shape, and the
 * outer widget draws a cached shadow around it.
 */
#include "TolvaneMac/composer/MacComposerCard.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneMac/composer/ChatReplyBar.h"
#include "TolvaneMac/composer/ComposerCollapsedPill.h"
#include "TolvaneMac/composer/ComposerGrabHandle.h"
#include "TolvaneMac/composer/ComposerSendButton.h"
#include "TolvaneMac/composer/MacAttachmentComposer.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacChatSlashPaletteView.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneKit/views/skills/SkillsPickerSheet.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <vector>

namespace tolvane {

namespace {

/// The card's rounded surface (radius 28, a 1-point line inside its border).
class ComposerCardSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        // Typing and the caret repaint inside the card, away from its border
        // and corners: a plain fill there, no rounded outline to rasterize.
        const QRegion inside = QRegion(rect().adjusted(1, 29, -1, -29)) + QRegion(rect().adjusted(29, 1, -29, -1));
        // The two rectangles form a cross that leaves out the 1-point border and a 29-point square
        // at each corner (radius 28 plus the line). On a 400 by 100 card they cover x 1 to 399
        // with y 29 to 71, and x 29 to 371 with y 1 to 99. A repaint that reaches outside both
        // takes the rounded path below.
        if ((event->region() - inside).isEmpty()) {
            const QColor fill = RedesignPalette::surface.resolve(this);
            for (const QRect& part : event->region()) p.fillRect(part, fill);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side centres the 1-wide pen on the outermost pixels; on the bare
        // rect half of the line would fall outside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(RedesignPalette::line2.resolve(this), 1));
        p.setBrush(RedesignPalette::surface.resolve(this));
        p.drawRoundedRect(box, 28, 28);
    }
};

// The margin the shadow gets on each side, both in the image and around the card. The image and
// MacComposerCard::paintEvent() must share it, or the nine pieces would be cut in the wrong
// places.
constexpr int composerShadowBlur = 24;
constexpr int composerShadowOffsetY = 4;
// Must stay equal to the 28 that ComposerCardSurface draws with, or the shadow would not follow
// the card's corners.
constexpr qreal composerCardRadius = 28;

/// One box blur pass over the alpha channel, along rows or columns.
void composerShadowBoxBlur(std::vector<int>& alpha, int width, int height, int radius, bool rows)
{
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<int> line(static_cast<std::size_t>(length));
    const int span = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> int& {
            return alpha[static_cast<std::size_t>(rows ? l * width + i : i * width + l)];
        };
        // The line is copied first because at(i) is overwritten while the running sum still has to
        // subtract old values behind it.
        for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
        int sum = 0;
        // Positions outside the line count as 0 but still count in the divisor, so the alpha fades
        // towards the image's edge.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / span;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
            if (in < length) sum += line[static_cast<std::size_t>(in)];
        }
    }
}

/// The shadow of a small rounded card that has its corners and a short
/// straight middle each way, blurred (three box passes, close to
/// a Gaussian) in `colour`; drawn stretched as nine pieces around any card.
QPixmap composerShadowImage(qreal ratio, const QColor& colour)
{
    const int inner = int(2 * composerCardRadius) + 8; // the corners and a middle of 6 pixels each way
    // 64 for the shape and 24 on both sides make 112 points. The painter cuts corners of 53 from
    // each end, which leaves the middle of 6.
    const int logical = inner + 2 * composerShadowBlur;
    const int size = int(std::ceil(logical * ratio));
    QImage shape(size, size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(composerShadowBlur, composerShadowBlur, inner, inner), composerCardRadius, composerCardRadius);
    }
    std::vector<int> alpha(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < size; ++x) alpha[static_cast<std::size_t>(y * size + x)] = qAlpha(row[x]);
    }
    // A quarter of the blur, in device pixels: 6 at ratio 1 and 12 at ratio 2. Three passes then
    // spread the shape by 18 points, which stays within the margin of 24, so the blur is not cut
    // off at the image's edge.
    const int boxRadius = std::max(1, int(std::lround(composerShadowBlur * ratio / 4.0)));
    for (int pass = 0; pass < 3; ++pass) {
        composerShadowBoxBlur(alpha, size, size, boxRadius, true);
        composerShadowBoxBlur(alpha, size, size, boxRadius, false);
    }
    QImage shadow(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        // The blurred alpha scales the colour's own alpha: a fully covered pixel with a colour
        // alpha of 64 gets 255 * 64 / 255 = 64. The format stores premultiplied pixels, hence
        // qPremultiply.
        for (int x = 0; x < size; ++x)
            row[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(),
                                        alpha[static_cast<std::size_t>(y * size + x)] * colour.alpha() / 255));
    }
    // The ratio makes the pixmap 112 points wide at whole ratios whatever its pixel count, and
    // paintEvent() compares it to learn whether the image still fits the screen.
    shadow.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(shadow));
}

/// A damped spring (response 0.38 s, damping 0.86) as an easing over 0.38 s.
qreal composerSpringEasing(qreal t)
{
    constexpr double damping = 0.86;
    const double omega = 2 * M_PI / 0.38;
    // The easing's 0 to 1 covers 0.608 s of spring motion (0.38 * 1.6), played in the animation's
    // 380 ms. Without the factor the spring would be cut off before it had settled.
    const double time = t * 0.38 * 1.6;
    const double wd = omega * std::sqrt(1 - damping * damping);
    // The step response of an underdamped spring. Since the damping is below 1 it runs past the
    // target by about 0.5 percent before it settles, so the card's height may briefly exceed its
    // end value.
    const double value = 1 - std::exp(-damping * omega * time) * (std::cos(wd * time) + damping * omega / wd * std::sin(wd * time));
    // The formula only comes close to 1, so the end is set exactly and the last frame lands on the
    // target height.
    return t >= 1 ? 1 : value;
}

} // namespace

// Builds the widgets from top to bottom, then connects them, then fills them. refresh() touches
// nearly every child, so it must not run before they all exist; that is why the controller's
// changed signal is connected near the end.
MacComposerCard::MacComposerCard(MacComposerController* controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_controllerAlive(controller)
{
    setObjectName(QStringLiteral("composer-card"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    m_draftLine = new QLabel(this);
    m_draftLine->setObjectName(QStringLiteral("composer-draft-line"));
    m_draftLine->setTextFormat(Qt::PlainText);
    m_draftLine->setWordWrap(true);
    m_draftLine->setContentsMargins(24, 2, 24, 2);
    stack->addWidget(m_draftLine);

    m_palette = new MacChatSlashPaletteView(this);
    stack->addWidget(m_palette);
    connect(m_palette, &MacChatSlashPaletteView::picked, m_controller, &MacComposerController::pickSlashCommand);
    connect(m_palette, &MacChatSlashPaletteView::dismissed, m_controller, &MacComposerController::dismissSlashPalette);

    m_replyBar = new ChatReplyBar(this);
    stack->addWidget(m_replyBar);
    connect(m_replyBar, &ChatReplyBar::cancelled, m_controller, [this] { m_controller->setReplyTarget(std::nullopt); });

    auto* block = new QVBoxLayout();
    block->setContentsMargins(12, 0, 12, 10);
    block->setSpacing(6);
    stack->addLayout(block);

    m_card = new ComposerCardSurface(this);
    m_card->setObjectName(QStringLiteral("composer-card-surface"));
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    m_handle = new ComposerGrabHandle(m_card);
    card->addWidget(m_handle);

    auto* editor = new QGridLayout();
    editor->setContentsMargins(12, 8 - 6, 12, 0);
    // The callback hands a summary of the live text to the controller's edited(), so the
    // placeholder and the send button can follow typing that has not been committed to the draft
    // yet.
    m_field = new MacAttachmentComposer(MacComposerController::commitPauseMs,
                                        [this](const SlashCommandPalette::TextSummary& text) { return m_controller->edited(text); },
                                        m_controller->clock(), m_controller->gate(), m_card);
    // The controller flushes typing through this object before it picks a command, sends or
    // handles Esc, so it has to know the field before the user can do any of these.
    m_controller->typing().setComposer(m_field);
    m_placeholder = new QLabel(m_controller->placeholder(), m_card);
    m_placeholder->setObjectName(QStringLiteral("composer-placeholder"));
    // The placeholder shares the field's grid cell and lies on top of it; without this attribute a
    // click on it would not reach the text.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setFont(m_field->textView()->font());
    m_placeholder->setContentsMargins(10 - 4, 6, 0, 0);
    DesignQtPalette::followRoles(m_placeholder, {{QPalette::WindowText, RedesignPalette::muted}});
    editor->addWidget(m_field, 0, 0);
    editor->addWidget(m_placeholder, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    card->addLayout(editor, 1);

    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(8, 0, 8, 8);
    controls->setSpacing(4);
    m_attachSlot = new QHBoxLayout();
    m_attachSlot->setContentsMargins(0, 0, 0, 0);
    controls->addLayout(m_attachSlot);
    controls->addStretch(1);
    auto* trailing = new QHBoxLayout();
    trailing->setSpacing(2);
    m_dictationSlot = new QHBoxLayout();
    m_dictationSlot->setContentsMargins(0, 0, 0, 0);
    trailing->addLayout(m_dictationSlot);
    m_send = new ComposerSendButton(m_card);
    TelemetryTapTag::set(m_send, QStringLiteral("composer-send-button"), QStringLiteral("button"), QStringLiteral("Send"));
    trailing->addWidget(m_send);
    controls->addLayout(trailing);
    card->addLayout(controls);
    block->addWidget(m_card);

    m_pill = new ComposerCollapsedPill(this);
    block->addWidget(m_pill);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(380);
    QEasingCurve spring;
    spring.setCustomType(composerSpringEasing);
    m_animation->setEasingCurve(spring);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_card->setFixedHeight(value.toInt());
    });
    // Picks up a size that changed by the time the animation ended. If the target still equals
    // m_shownHeight, applySize() returns before it touches the card's height.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { applySize(); });

    // The field and the draft.
    SessionDraftWorkspace* drafts = m_controller->drafts();
    // Applied before textCommitted is connected, so loading the stored draft into the field cannot
    // be written back as an edit.
    m_field->applyBinding(drafts->text());
    // Field and draft are bound both ways: a commit sets the draft, and the draft's change is
    // applied to the field. The comparison keeps a commit that brings nothing new from starting
    // another round.
    connect(m_field, &MacAttachmentComposer::textCommitted, drafts, [drafts](const QString& text) {
        if (drafts->text() != text) drafts->setText(text);
    });
    connect(drafts, &SessionDraftWorkspace::textChanged, m_field, [this, drafts] { m_field->applyBinding(drafts->text()); });
    MacAttachmentTextView* view = m_field->textView();
    // The field lies inside the card's plain fill: it paints that colour
    // itself, so typing never repaints the card (see ComposerCardSurface).
    DesignQtPalette::followRoles(view, {{QPalette::Base, RedesignPalette::surface}});
    view->setAttachmentsEnabled(true);
    connect(view, &MacAttachmentTextView::attachmentsPasted, m_controller, &MacComposerController::stage);
    // sendPressed goes out first because a listener may still change the draft (a running
    // dictation ends here), and sendDraft() reads the text as it stands when called.
    connect(view, &MacAttachmentTextView::sendRequested, m_controller, [this] {
        Q_EMIT sendPressed();
        m_controller->setComposerSize(ComposerSizeState::fit);
        m_controller->sendDraft();
    });
    connect(view, &MacAttachmentTextView::escapePressed, m_controller, &MacComposerController::escape);
    connect(m_send, &ComposerSendButton::clicked, this, [this] {
        Q_EMIT sendPressed();
        m_controller->sendDraft();
    });
    // Measuring waits for the event loop, so the layout has taken in the new height and the
    // resulting refresh does not run inside the field's own signal. With this object as context,
    // the timer does nothing once the card is gone.
    connect(m_field, &MacAttachmentComposer::naturalHeightChanged, this, [this] { QTimer::singleShot(0, this, &MacComposerCard::measure); });

    // Size.
    connect(m_handle, &ComposerGrabHandle::dragged, m_controller, &MacComposerController::setDragOffset);
    connect(m_handle, &ComposerGrabHandle::released, m_controller, &MacComposerController::snap);
    connect(m_handle, &ComposerGrabHandle::stepped, m_controller, [this](bool grow) {
        const ComposerSizeState now = m_controller->composerSize();
        m_controller->setComposerSize(grow ? ComposerSizeStates::increment(now) : ComposerSizeStates::decrement(now));
    });
    connect(m_pill, &ComposerCollapsedPill::clicked, m_controller, [this] { m_controller->setComposerSize(ComposerSizeState::fit); });

    connect(m_controller, &MacComposerController::changed, this, &MacComposerCard::refresh);
    // Started after changed is connected, so the catalog's arrival refreshes the palette.
    m_controller->loadSlashCatalog();
    refresh();
}

void MacComposerCard::paintEvent(QPaintEvent* event)
{
    // With the card hidden the pill is showing, which gets no shadow here.
    if (!m_card->isVisible()) return;
    const QRect card = m_card->geometry();
    // The opaque card covers its rect but the rounded corners: what typing
    // and the caret repaint lies there, and draws no shadow.
    const int radius = int(std::ceil(composerCardRadius));
    // The cross excludes four corner squares of 28, where the rounded outline lets this widget
    // show through. Unlike the surface's own test it includes the straight borders, because the
    // card paints those itself.
    const QRegion covered = QRegion(card.adjusted(radius, 0, -radius, 0)) + QRegion(card.adjusted(0, radius, 0, -radius));
    const QRegion exposed = event->region() - covered;
    if (exposed.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    // The image depends on the screen's ratio alone, as the colour is fixed and stretching handles
    // the card's size. Moving to a screen with another ratio renders it again.
    if (m_shadow.isNull() || !qFuzzyCompare(m_shadow.devicePixelRatio(), ratio)) {
        m_shadow = composerShadowImage(ratio, QColor(0, 0, 0, 64));
        ++m_shadowRenders;
    }
    // 24 + 28 + 1 = 53 points: the blur margin, the rounded corner and one point more, so that the
    // stretched pieces start on the straight part of the shape.
    const int corner = composerShadowBlur + int(composerCardRadius) + 1;
    const QRect target = card.translated(0, composerShadowOffsetY)
                             .adjusted(-composerShadowBlur, -composerShadowBlur, composerShadowBlur, composerShadowBlur);
    QPainter painter(this);
    painter.setClipRegion(exposed);
    // Nine pieces, the middle left out: it lies under the card. Corners are
    // drawn as they are, edges stretched along the card.
    const QSizeF source = m_shadow.deviceIndependentSize();
    // Cuts in the image, in points: 0, 53, 59 and 112. The piece from 53 to 59 is the one that
    // gets stretched.
    const qreal sx[4] = {0, qreal(corner), source.width() - corner, source.width()};
    const qreal sy[4] = {0, qreal(corner), source.height() - corner, source.height()};
    // left() + width() is used because QRect::right() lies one less than that. For a card 400 wide
    // the target is 448, cut into 53, 342 and 53.
    const qreal tx[4] = {qreal(target.left()), qreal(target.left() + corner), qreal(target.left() + target.width() - corner),
                         qreal(target.left() + target.width())};
    const qreal ty[4] = {qreal(target.top()), qreal(target.top() + corner), qreal(target.top() + target.height() - corner),
                         qreal(target.top() + target.height())};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) continue;
            const QRectF to(QPointF(tx[column], ty[row]), QPointF(tx[column + 1], ty[row + 1]));
            // A card lower than 58 points leaves no height for the middle row: at 50 the target is
            // 98 high, the cuts fall at 53 and 45, and the side pieces are skipped.
            if (to.width() <= 0 || to.height() <= 0 || !exposed.intersects(to.toAlignedRect())) continue;
            // drawPixmap takes the source rectangle in the pixmap's own pixels, so the point
            // values are scaled: at ratio 2 the cut at 53 becomes 106.
            const QRectF from(QPointF(sx[column] * m_shadow.devicePixelRatio(), sy[row] * m_shadow.devicePixelRatio()),
                              QPointF(sx[column + 1] * m_shadow.devicePixelRatio(), sy[row + 1] * m_shadow.devicePixelRatio()));
            painter.drawPixmap(to, m_shadow, from);
        }
}

MacComposerCard::~MacComposerCard()
{
    // Typing still waiting is written down; nothing reaches this card once it goes.
    if (!m_controllerAlive) return; // the controller went first (it was not this card's)
    // The flush has to come before the disconnects, while the field and its connection to the
    // draft still work. The child widgets are destroyed after this body, when a late signal into
    // refresh() or measure() would reach members that are gone.
    m_controller->typing().flush();
    m_controller->disconnect(this);
    m_field->disconnect(this);
    m_animation->stop();
}

MacAttachmentTextView* MacComposerCard::textView() const
{
    return m_field->textView();
}

void MacComposerCard::showSkillsPicker()
{
    // One sheet at a time. The sheet deletes itself on close and the QPointer then turns null, so
    // the picker can be opened again.
    if (m_skillsSheet) return;
    m_controller->typing().flush();
    const std::optional<CommandCatalog::Result>& catalog = m_controller->slashCatalog();
    // The last argument is true while no catalog has arrived, which lets the picker tell an empty
    // list from one that is still missing.
    auto* picker = new SkillsPickerSheet(catalog ? CLICommand::skills(catalog->commands) : QList<CLICommand>{}, !catalog);
    auto* sheet = new SheetWindow(picker, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_skillsSheet = sheet;
    m_controller->setPresentedSheets({QStringLiteral("skills")});
    connect(picker, &SkillsPickerSheet::inserted, m_controller, &MacComposerController::insertCommand);
    connect(picker, &SkillsPickerSheet::closed, sheet, &QWidget::close);
    QPointer<MacComposerController> controller(m_controller);
    // Tied to destruction rather than to the picker's closed signal, so the recorded sheet is
    // cleared however the sheet goes away.
    connect(sheet, &QObject::destroyed, m_controller, [controller] {
        if (controller) controller->setPresentedSheets({});
    });
    sheet->present();
}

void MacComposerCard::setAttachControl(QWidget* control)
{
    control->setParent(m_card);
    m_attachSlot->addWidget(control);
    TelemetryTapTag::set(control, QStringLiteral("composer-attach-button"), QStringLiteral("button"), QStringLiteral("Attach"));
}

void MacComposerCard::setDictationControl(QWidget* control)
{
    control->setParent(m_card);
    m_dictationSlot->addWidget(control);
    TelemetryTapTag::set(control, QStringLiteral("composer-dictation-button"), QStringLiteral("button"), QStringLiteral("Dictation"));
    // Dictation starts from the draft and the caret: pending typing is
    // written, and a caret report still waiting for the text goes out.
    QList<ChatDictationButton*> buttons = control->findChildren<ChatDictationButton*>();
    // findChildren() looks below the control but leaves out the control itself, so a dictation
    // button passed in directly is added by hand.
    if (auto* button = qobject_cast<ChatDictationButton*>(control)) buttons.append(button);
    for (ChatDictationButton* button : buttons) {
        connect(button, &ChatDictationButton::aboutToStart, m_field, [this] {
            // Text first, then caret: the caret position refers to the text that the flush has
            // just written.
            m_field->flush();
            m_field->reportCaretNow();
        });
    }
}

// The text takes the same route as any other change of the draft: textChanged applies it to the
// field and lets the controller drop its live typing flags. Text equal to the draft's is not set
// again.
void MacComposerCard::setDraftText(const QString& text)
{
    SessionDraftWorkspace* drafts = m_controller->drafts();
    if (drafts->text() != text) drafts->setText(text);
}

void MacComposerCard::refresh()
{
    // Updating the widgets can make the controller emit changed again. A nested call is dropped,
    // not queued; measure() is posted through a timer for this reason too, so its reports arrive
    // after the flag is cleared.
    if (m_refreshing) return;
    m_refreshing = true;
    MacComposerController& c = *m_controller;
    SessionDraftWorkspace* drafts = c.drafts();

    // Draft line: the error, else the review note unless a delivery notice shows.
    QString line;
    bool error = false;
    if (drafts->error()) {
        line = *drafts->error();
        error = true;
    } else if (const std::optional<QString> review = c.reviewMessage();
               review && !(c.store() && c.store()->visibleDeliveryNotice())) {
        line = *review;
    }
    m_draftLine->setText(line);
    const QString lineStyle = error ? QStringLiteral("QLabel { color: #d93a2b; }") : QStringLiteral("QLabel { color: palette(mid); }");
    if (m_draftLine->styleSheet() != lineStyle) m_draftLine->setStyleSheet(lineStyle); // a new style sheet restyles the label
    m_draftLine->setVisible(!line.isEmpty());

    const std::optional<QString> query = c.slashQuery();
    // Without a query the palette is just hidden and keeps its old content until the next query
    // replaces it.
    if (query) m_palette->setContent(c.target().cli.displayName(), c.slashRows(), *query, c.slashCatalog());
    m_palette->setVisible(query.has_value());

    if (c.replyTarget()) m_replyBar->setTarget(*c.replyTarget());
    m_replyBar->setVisible(c.replyTarget().has_value());

    m_placeholder->setVisible(c.showsPlaceholder());
    m_field->textView()->setEscapeEnabled(c.wantsEscape());
    m_send->setState(!c.sendDisabled(), c.sendBusy());
    // Capitalises the first letter, so that a name like fit reads Fit. at(0) requires that the
    // name is not empty.
    m_handle->setStateName(ComposerSizeStates::toString(c.composerSize()).replace(0, 1, ComposerSizeStates::toString(c.composerSize()).at(0).toUpper()));

    // Running uploads and staged attachments are both counted, so the pill shows pictures before
    // their upload has ended.
    int pictures = 0;
    for (const auto& upload : c.attachments()->uploads())
        if (upload->isImage()) ++pictures;
    for (const SessionAttachment& staged : c.attachments()->attachments())
        if (staged.mime.startsWith(QLatin1String("image/"), Qt::CaseInsensitive)) ++pictures;
    m_pill->setContent(drafts->text(), c.placeholder(), pictures);
    applySize();
    m_refreshing = false;
}

// Turns the controller's size state into visibility and height. A height of -1 stands for the
// natural one, where the layout decides; other heights are fixed on the card, either at once or
// through the spring.
void MacComposerCard::applySize()
{
    MacComposerController& c = *m_controller;
    const ComposerSizeState size = c.composerSize();
    // Negative offsets pull upwards. Past 10 points the collapsed composer shows the card as a
    // preview: at -40 the card is 40 high and the pill hidden, at -8 the pill stays.
    const bool pulling = size == ComposerSizeState::collapsed && c.dragOffset() < -10;
    const bool showCard = size != ComposerSizeState::collapsed || pulling;
    m_card->setVisible(showCard);
    m_pill->setVisible(!showCard);
    // 0 goes to the field in fit and collapsed, and also in expanded until the controller has been
    // given an expanded height.
    m_field->setFixedEditorHeight(size == ComposerSizeState::expanded && c.expandedEditorHeight() > 0
                                      ? int(std::lround(c.expandedEditorHeight()))
                                      : 0);
    std::optional<double> height = c.displayedCardHeight();
    if (pulling) height = std::max(0.0, -c.dragOffset());
    setSizePolicy(QSizePolicy::Preferred, size == ComposerSizeState::expanded ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    const int target = height ? int(std::lround(*height)) : -1;
    // An unchanged target needs no work, unless an animation is running: then the code goes on, so
    // that a drag or a new state can take over the height in flight.
    if (target == m_shownHeight && m_animation->state() != QAbstractAnimation::Running) return;
    const int from = m_card->height();
    m_shownHeight = target;
    if (target < 0) {
        m_animation->stop();
        // setFixedHeight() had set both limits, so both are lifted to let the layout choose again.
        // The measurement is posted because the new geometry is not there yet.
        m_card->setMinimumHeight(0);
        m_card->setMaximumHeight(QWIDGETSIZE_MAX);
        QTimer::singleShot(0, this, &MacComposerCard::measure);
        return;
    }
    // A drag follows the pointer; a change of state springs.
    if (m_animated && c.dragOffset() == 0 && isVisible() && from > 0 && from != target) {
        // The start is the height on screen, even in mid-flight: if a move from 120 to 300 is
        // turned back at 210, it runs from 210 to 120 without a jump.
        m_animation->stop();
        m_animation->setStartValue(from);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_animation->stop();
        m_card->setFixedHeight(target);
    }
}

// Reports the natural heights of editor and card at the current width. It asks the layout, not the
// card's height, which may be fixed or animating. The controller ignores heights that round to the
// same whole number, which ends the circle of measure, refresh and resize.
void MacComposerCard::measure()
{
    if (!m_card->layout()) return;
    // 400 stands in until the card has been given a width.
    const int width = m_card->width() > 0 ? m_card->width() : 400;
    // 24 is the editor grid's left and right margin of 12 each: a card 400 wide leaves 376 for the
    // text. The lower bound keeps a very narrow card from asking for a width of zero or less.
    const int editor = m_field->heightForWidth(std::max(1, width - 24));
    m_controller->reportEditorHeight(editor);
    // A layout without height-for-width returns -1 here, and then its size hint is used.
    m_controller->reportCardHeight(m_card->layout()->heightForWidth(width) > 0 ? m_card->layout()->heightForWidth(width)
                                                                            : m_card->layout()->sizeHint().height());
}

void MacComposerCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, &MacComposerCard::measure);
}

} // namespace tolvane
