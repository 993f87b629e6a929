/*
 * Lets the owner frame a square of a picture with three sliders and hands the cut-out result to a
 * caller's coroutine. The slider values are the one record of the frame: square() turns them into
 * a source rectangle, and both the preview's painting and useAvatar() take that rectangle, so what
 * is shown is what is cut. useAvatar() copies the frame, crops in an owned task, reports through
 * cropFinished, awaits the action and then accepts the dialog.
 */
#include "TolvaneKit/views/account/AvatarCropView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/views/account/AvatarImageDecoder.h"

#include <QtCore/QPointer>
#include <cmath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr int kCropPreviewSide = 256;
// Sliders hold integers, so factors are kept in thousandths: zoom 2.5 is slider value 2500 and
// position 0.5 is 500.
constexpr int kCropSliderSteps = 1000;

/// The round preview: exactly the crop square fills the 256-point circle.
/// A drag step redraws only the scaled square; what lies over it (the
/// window's background outside the circle and the accent ring) is drawn
/// once per colours and pixel ratio, since stroking the antialiased ring
/// costs more than scaling the picture.
class AvatarCropPreview final : public QWidget {
public:
    AvatarCropPreview(const AvatarCropView* view, QWidget* parent)
        : QWidget(parent), m_view(view)
    {
        setObjectName(QStringLiteral("avatar-crop-preview"));
        setFixedSize(kCropPreviewSide, kCropPreviewSide);
        setAccessibleName(QString());
        // Every pixel is painted: the square fills the rectangle and the overlay its corners.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // The order matters: the picture is drawn as a full square, and the overlay then hides its
    // corners and adds the ring. The frame is read from the view at paint time, so a slider move
    // needs no more than update().
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF circle(0, 0, kCropPreviewSide, kCropPreviewSide);
        const QColor background = palette().color(QPalette::Window);
        // Qt clears nothing beforehand for an opaque widget; without this fill, stale pixels would
        // show through a null or translucent picture.
        if (m_view->picture().isNull() || m_view->picture().hasAlphaChannel()) painter.fillRect(circle, background);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Only the square's pixels are drawn: the same as drawing the whole
        // picture scaled and moved, without scaling what the circle hides.
        painter.drawImage(circle, m_view->picture(), m_view->square());
        painter.drawImage(QPointF(0, 0), overlay(background, ConsolePalette::accent.resolve(Appearance::of(this)), devicePixelRatioF()));
    }

private:
    const QImage& overlay(const QColor& background, const QColor& accent, qreal ratio)
    {
        // The ratio is compared with the one stored in the image itself, so it needs no member of
        // its own; the null test covers the first paint, before the colours have been recorded.
        if (m_overlay.isNull() || background != m_overlayBackground || accent != m_overlayAccent || ratio != m_overlay.devicePixelRatio()) {
            // Rounded up so a fractional ratio leaves no uncovered edge: at 1.25 the image is 320
            // pixels wide, at 1.3 the 332.8 become 333.
            const int pixels = int(std::ceil(kCropPreviewSide * ratio));
            m_overlay = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            // Set before the painter starts, so the drawing below works in the widget's 256-point
            // coordinates instead of device pixels.
            m_overlay.setDevicePixelRatio(ratio);
            m_overlay.fill(Qt::transparent);
            QPainter painter(&m_overlay);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF circle(0, 0, kCropPreviewSide, kCropPreviewSide);
            QPainterPath outside;
            outside.addRect(circle);
            QPainterPath inside;
            inside.addEllipse(circle);
            painter.fillPath(outside.subtracted(inside), background);
            painter.setPen(QPen(accent, 3));
            painter.setBrush(Qt::NoBrush);
            // A 3-point pen covers 1.5 on either side of its path; the inset keeps the whole ring
            // inside the square instead of clipping its outer half.
            painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
            m_overlayBackground = background;
            m_overlayAccent = accent;
        }
        return m_overlay;
    }

    // Not owned: the view is also this widget's parent and deletes it.
    const AvatarCropView* m_view;
    QImage m_overlay;
    QColor m_overlayBackground;
    QColor m_overlayAccent;
};

// The slider has no parent yet; it gets one when the layout holding it joins the dialog's column.
// The range comes before the value because QSlider clamps to its current range, which by default
// ends at 99: a position of 500 set first would become 99.
QSlider* cropSlider(const QString& objectName, const QString& caption, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(objectName);
    slider->setAccessibleName(caption);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setMinimumWidth(300);
    return slider;
}

} // namespace

AvatarCropView::AvatarCropView(QImage picture, UseAction onUse, QWidget* parent)
    : QDialog(parent), m_picture(std::move(picture)), m_onUse(std::move(onUse))
{
    setObjectName(QStringLiteral("avatar-crop"));
    setWindowTitle(QStringLiteral("Crop your avatar"));
    setModal(true);
    DesignQtPalette::follow(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    // The dialog follows its layout's size hint, so it grows by itself when the hidden error line
    // appears.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new DesignLabel(QStringLiteral("Crop your avatar"), DesignFont::title3(), SystemColors::primary, this);
    title->setObjectName(QStringLiteral("avatar-crop-title"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    m_preview = new AvatarCropPreview(this, this);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(6);
    m_zoom = cropSlider(QStringLiteral("avatar-crop-zoom"), QStringLiteral("Zoom"), kCropSliderSteps, 4 * kCropSliderSteps, kCropSliderSteps);
    m_horizontal = cropSlider(QStringLiteral("avatar-crop-horizontal"), QStringLiteral("Horizontal position"), 0, kCropSliderSteps,
                              kCropSliderSteps / 2);
    m_vertical = cropSlider(QStringLiteral("avatar-crop-vertical"), QStringLiteral("Vertical position"), 0, kCropSliderSteps,
                            kCropSliderSteps / 2);
    for (auto [caption, slider] : {std::pair{QStringLiteral("Zoom"), m_zoom},
                                   std::pair{QStringLiteral("Horizontal position"), m_horizontal},
                                   std::pair{QStringLiteral("Vertical position"), m_vertical}}) {
        controls->addWidget(new DesignLabel(caption, DesignFont::callout(), SystemColors::primary, this));
        controls->addWidget(slider);
        // Qt merges pending update() requests, so setFrame() can move three sliders without
        // forcing three paints.
        connect(slider, &QSlider::valueChanged, m_preview, qOverload<>(&QWidget::update));
    }
    column->addLayout(controls);

    m_error = new DesignLabel(QString(), DesignFont::callout(), SystemColors::red, this);
    m_error->setObjectName(QStringLiteral("avatar-crop-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("avatar-crop-cancel"));
    m_use = new QPushButton(QStringLiteral("Use avatar"), this);
    m_use->setObjectName(QStringLiteral("avatar-crop-use"));
    m_use->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_use);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_use, &QPushButton::clicked, this, &AvatarCropView::useAvatar);
}

// The cast keeps the fraction: slider value 1250 gives 1.25, where integer division would give 1.
double AvatarCropView::zoom() const { return double(m_zoom->value()) / kCropSliderSteps; }
double AvatarCropView::horizontal() const { return double(m_horizontal->value()) / kCropSliderSteps; }
double AvatarCropView::vertical() const { return double(m_vertical->value()) / kCropSliderSteps; }

// Values are clamped before scaling and then rounded to the nearest step: zoom 7 becomes slider
// value 4000, and position 0.3333 becomes 333, which horizontal() reads back as 0.333.
void AvatarCropView::setFrame(double zoom, double horizontal, double vertical)
{
    m_zoom->setValue(int(std::lround(std::clamp(zoom, 1.0, 4.0) * kCropSliderSteps)));
    m_horizontal->setValue(int(std::lround(std::clamp(horizontal, 0.0, 1.0) * kCropSliderSteps)));
    m_vertical->setValue(int(std::lround(std::clamp(vertical, 0.0, 1.0) * kCropSliderSteps)));
}

QRectF AvatarCropView::square() const
{
    return AvatarImageDecoder::cropSquare(m_picture.size(), zoom(), horizontal(), vertical());
}

QString AvatarCropView::errorText() const
{
    // isHidden() reports the line's own state; isVisible() would also be false while the dialog
    // itself is not shown.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Locks the use button and nothing else. The sliders and Cancel stay live during a save, which is
// why useAvatar() works on copies of the picture and the square.
void AvatarCropView::setSaving(bool saving)
{
    m_saving = saving;
    m_use->setEnabled(!saving);
    m_use->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Use avatar"));
}

void AvatarCropView::useAvatar()
{
    // This method can be called without the button, so the flag, not the disabled button, is what
    // stops a second run.
    if (m_saving) return;
    setSaving(true);
    QPointer<AvatarCropView> self(this);
    const QImage picture = m_picture;
    const QRectF square = this->square();
    // A copy, so that neither the action nor the captures its coroutine reads depend on the view,
    // which can go away during the await.
    UseAction onUse = m_onUse;
    OwnedTask::start(this, QStringLiteral("avatar crop"), [self, picture, square, onUse](CancellationToken token) -> QCoro::Task<void> {
        std::optional<QString> url;
        try {
            // A failure is carried on as an empty url, so both outcomes pass the same check that
            // the view still exists before a member is touched.
            url = co_await AvatarImageDecoder::croppedDataURLAsync(picture, square);
        } catch (const AvatarCropError&) {
        }
        if (!self || token.isCancelled()) co_return;
        if (!url) {
            Log::failure(QStringLiteral("avatar crop failed"));
            self->m_error->setText(AvatarCropError(AvatarCropError::Case::cropFailed).description());
            self->m_error->show();
            // Unlocked before the signal, so a listener already sees saving() as false and can
            // start another try.
            self->setSaving(false);
            Q_EMIT self->cropFinished(false);
            co_return;
        }
        Q_EMIT self->cropFinished(true);
        // The caller's save runs to its end even when this view goes away.
        if (onUse) co_await onUse(*url);
        if (!self) co_return;
        self->setSaving(false);
        self->accept();
    });
}

} // namespace tolvane
