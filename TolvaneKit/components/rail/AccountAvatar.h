#pragma once
// The owner's picture in a circle of `size` points: the profile's avatar
// (a PNG data address "data:image/png;base64,...") filling the circle, or
// else a monogram, the first letter of the display name on a muted disc
// (a person symbol when there is no profile or no letter). The picture is
// decoded under a size and allocation limit; anything that does not decode
// draws the monogram. An address is decoded once (the last few are kept for
// every avatar), not at every repaint or profile change. Hidden from
// accessibility.

#include "TolvaneKit/models/account/AccountProfile.h"
#include "TolvaneKit/platform/ColorScheme.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace tolvane {

class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    /// Data addresses longer than this are not decoded.
    static constexpr qsizetype maxDataURLLength = 2 * 1024 * 1024;
    /// Pictures wider or taller than this are not decoded.
    static constexpr int maxPixelSide = 2048;

    AccountAvatar(std::optional<AccountProfile> profile, double size, QWidget* parent = nullptr);

    /// The PNG of a "data:image/png;base64," address, or none.
    static std::optional<QImage> decodeDataURL(const QString& dataURL);
    /// The monogram's letter: the display name's first letter or digit, upper
    /// case; empty when there is none.
    static QString monogram(const std::optional<AccountProfile>& profile);
    static void paint(QPainter& painter, const QRectF& rect, const std::optional<AccountProfile>& profile,
                      const std::optional<QImage>& picture, ColorScheme scheme);

    void setProfile(std::optional<AccountProfile> profile);
    /// How many addresses have been decoded so far (process-wide).
    static int decodeCount() { return s_decodes; }
    const std::optional<AccountProfile>& profile() const { return m_profile; }
    /// Whether the decoded picture is drawn (else the monogram).
    bool showsPicture() const { return m_picture.has_value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qsizetype kPictureCacheSize = 4;
    static std::optional<QImage> cachedPicture(const QString& dataURL);
    static int s_decodes;

    std::optional<AccountProfile> m_profile;
    std::optional<QString> m_pictureURL;
    std::optional<QImage> m_picture;
    double m_size;
};

} // namespace tolvane
