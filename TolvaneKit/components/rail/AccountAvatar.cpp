/*
 * Draws an account as a round picture or a letter, and turns the profile's data address into the
 * image. A new profile goes through setProfile, which asks a small shared cache for the picture
 * when the address has changed and then requests a repaint; on a miss the cache runs
 * decodeDataURL. Painting uses the stored profile and picture and decodes nothing. The cache and
 * its counter are statics used without a lock.
 */
#include "TolvaneKit/components/rail/AccountAvatar.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace tolvane {

AccountAvatar::AccountAvatar(std::optional<AccountProfile> profile, double size, QWidget* parent)
    : QWidget(parent), m_size(size)
{
    setObjectName(QStringLiteral("account-avatar"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setProfile(std::move(profile));
    Appearance::follow(this, [this] { update(); });
}

std::optional<QImage> AccountAvatar::decodeDataURL(const QString& dataURL)
{
    if (dataURL.size() > maxDataURLLength) return std::nullopt;
    const std::optional<QByteArray> decoded = account_profile::pngDataOf(dataURL);
    if (!decoded || decoded->isEmpty()) return std::nullopt;
    // QBuffer reads this array in place, so it must outlive the buffer and the reader.
    QByteArray bytes = *decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // No allocation limit here: it is one for the whole process; the side bound below holds the size.
    const QSize size = reader.size();
    // The size is asked for before read(), so an oversized picture is turned away without decoding
    // its pixels. 2048 by 2048 still passes; 2049 on either side does not.
    if (!size.isValid() || size.width() > maxPixelSide || size.height() > maxPixelSide) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QString AccountAvatar::monogram(const std::optional<AccountProfile>& profile)
{
    if (!profile) return {};
    // Walks UTF-16 units, so a letter stored as a surrogate pair is passed over. "(ann)" gives
    // "A".
    for (const QChar c : profile->displayName)
        if (c.isLetterOrNumber()) return QString(c).toUpper();
    return {};
}

void AccountAvatar::paint(QPainter& painter, const QRectF& rect, const std::optional<AccountProfile>& profile,
                          const std::optional<QImage>& picture, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = std::min(rect.width(), rect.height());
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    if (picture) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        // Fill the circle: scale to cover, centred.
        const QSizeF image = picture->size();
        // The larger ratio covers the circle: a 200 by 100 picture on a side of 40 takes 0.4, not
        // 0.2, and is drawn 80 by 40 with 20 cut off at the left and right.
        const double scale = std::max(side / image.width(), side / image.height());
        const QSizeF drawn = image * scale;
        painter.drawImage(QRectF(circle.center().x() - drawn.width() / 2, circle.center().y() - drawn.height() / 2,
                                 drawn.width(), drawn.height()),
                          *picture);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(RedesignPalette::surface3.resolve(scheme));
        painter.drawEllipse(circle);
        const QString letter = monogram(profile);
        const QColor ink = RedesignPalette::text2.resolve(scheme);
        if (letter.isEmpty()) {
            const double glyph = side * 0.56;
            SymbolIcon::paint(painter, QRectF(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph),
                              QStringLiteral("person.crop.circle"), ink);
        } else {
            painter.setPen(ink);
            painter.setFont(DesignFont::system(side * 0.42, QFont::DemiBold));
            painter.drawText(circle, Qt::AlignCenter, letter);
        }
    }
    painter.restore();
}

std::optional<QImage> AccountAvatar::cachedPicture(const QString& dataURL)
{
    // The few addresses decoded last, shared by every avatar: one decode per
    // address, not one per profile change or avatar. Main thread only.
    struct Entry {
        QString url;
        std::optional<QImage> picture;
    };
    static QList<Entry> recent;
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent[i].url != dataURL) continue;
        // Moving a hit to the front keeps the list in order of last use, so the entry dropped at
        // the end is the one unused longest.
        if (i > 0) recent.move(i, 0);
        return recent.first().picture;
    }
    ++s_decodes;
    // A failed decode is stored too, as an empty picture, so a bad address is not tried again
    // while it stays in the list.
    recent.prepend(Entry{dataURL, decodeDataURL(dataURL)});
    while (recent.size() > kPictureCacheSize) recent.removeLast();
    return recent.first().picture;
}

int AccountAvatar::s_decodes = 0;

void AccountAvatar::setProfile(std::optional<AccountProfile> profile)
{
    m_profile = std::move(profile);
    const std::optional<QString> url = m_profile ? m_profile->avatarDataURL : std::nullopt;
    // An unchanged address keeps its picture. The repaint below runs either way, because the name,
    // and with it the letter, may have changed.
    if (url != m_pictureURL) {
        m_pictureURL = url;
        m_picture = url ? cachedPicture(*url) : std::nullopt;
    }
    update();
}

QSize AccountAvatar::sizeHint() const { return {int(std::ceil(m_size)), int(std::ceil(m_size))}; }

void AccountAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_profile, m_picture, Appearance::of(this));
}

} // namespace tolvane
