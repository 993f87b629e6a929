#pragma once
// The application's style with the menu bar's extension arrows read when
// they are first drawn instead of when a menu bar is made. Qt's own style
// reads those pictures through the image readers as soon as any menu bar
// exists, and the first such read loads every image-format plugin (ten
// libraries and their codecs) at start, for a button that shows only when
// the menus do not fit.

#include <QtGui/QIcon>
#include <QtGui/QIconEngine>
#include <QtWidgets/QProxyStyle>

#include <functional>
#include <optional>

namespace tolvane {

/// An icon made by `make` the first time it is drawn, measured or asked for
/// a picture; a copy of the icon shares what was made.
class DeferredIconEngine final : public QIconEngine {
public:
    using Make = std::function<QIcon()>;
    explicit DeferredIconEngine(Make make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

    /// True once the real icon was made.
    bool made() const;

private:
    struct Shared {
        Make make;
        std::optional<QIcon> icon;
    };
    explicit DeferredIconEngine(std::shared_ptr<Shared> shared);
    const QIcon& icon();

    std::shared_ptr<Shared> m_shared;
};

/// The default style, except that the tool bar and menu bar extension icons
/// are `DeferredIconEngine`s over the default style's own.
class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    DeferredIconStyle();
    /// Over `base` instead of the default style (taken over).
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    /// Makes it the application's style (before the first window).
    static void install();
};

} // namespace tolvane
