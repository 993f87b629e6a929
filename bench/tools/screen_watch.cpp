// Watches a rectangle of the screen, as a user would look at it, and prints
// the wall clock in milliseconds since the epoch when what it shows first
// passes a test ("seen at <ms>"), then ends. It prints "watching" once it
// reads the screen. scripts/felt.sh uses it to time
// start-up from outside the programs it measures.
//   tolvane-screen-watch --rect X,Y,W,H --until painted|text [--timeout SECONDS]
//     painted  nine in ten pixels of the rectangle are not black (a window
//              was mapped and painted over the empty screen);
//     text     the rectangle is painted and at least 150 pixels differ
//              strongly from its most common colour (lines of text drawn on
//              a plain background).
// The screen is read every 5 ms (a window grab of the root window).
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

bool screenWatchPainted(const QImage& image)
{
    qsizetype dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) == 0) ++dark;
    }
    return dark * 10 < qsizetype(image.width()) * image.height();
}

bool screenWatchText(const QImage& image)
{
    if (!screenWatchPainted(image)) return false;
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) ++counts[line[x] & 0xffffff];
    }
    QRgb common = 0;
    int best = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > best) {
            best = it.value();
            common = it.key();
        }
    const int commonGrey = qGray(common);
    int strong = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(line[x]) - commonGrey) > 96) ++strong;
    }
    return strong >= 150;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto value = [&arguments](const QString& name) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const QStringList rect = value(QStringLiteral("--rect")).split(QLatin1Char(','));
    const QString until = value(QStringLiteral("--until"));
    bool timeoutOk = true;
    const int timeout = value(QStringLiteral("--timeout")).isEmpty() ? 60 : value(QStringLiteral("--timeout")).toInt(&timeoutOk);
    int r[4] = {0, 0, 0, 0};
    bool ok = rect.size() == 4 && timeoutOk && timeout > 0 && (until == QLatin1String("painted") || until == QLatin1String("text"));
    for (int i = 0; ok && i < 4; ++i) r[i] = rect.at(i).toInt(&ok);
    if (!ok || r[2] <= 0 || r[3] <= 0) {
        std::fprintf(stderr, "tolvane-screen-watch --rect X,Y,W,H --until painted|text [--timeout SECONDS]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "tolvane-screen-watch: no screen\n");
        return 2;
    }
    const bool wantText = until == QLatin1String("text");
    std::printf("watching\n");
    std::fflush(stdout);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < qint64(timeout) * 1000) {
        const QImage image = screen->grabWindow(0, r[0], r[1], r[2], r[3]).toImage().convertToFormat(QImage::Format_RGB32);
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        if (!image.isNull() && (wantText ? screenWatchText(image) : screenWatchPainted(image))) {
            std::printf("seen at %lld\n", static_cast<long long>(at));
            std::fflush(stdout);
            return 0;
        }
        QThread::msleep(5);
    }
    std::fprintf(stderr, "tolvane-screen-watch: not seen within %d s\n", timeout);
    return 1;
}
