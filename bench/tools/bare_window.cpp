// A bare Qt window: the baseline that start-up figures are measured against
// (scripts/felt.sh). It opens one plain widget window of the given size and,
// on its first paint, prints the wall clock in milliseconds since the epoch
// ("first paint at <ms>"), then goes on running until it is ended, as the
// app does.
//   tolvane-bare-window [--size WIDTHxHEIGHT]
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (m_painted) return;
        m_painted = true;
        std::printf("first paint at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The main window's default size.
    int width = 1150;
    int height = 760;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--size"));
    if (at >= 0 && at + 1 < arguments.size()) {
        const QStringList parts = arguments.at(at + 1).split(QLatin1Char('x'));
        bool wOk = false;
        bool hOk = false;
        if (parts.size() == 2) {
            width = parts.at(0).toInt(&wOk);
            height = parts.at(1).toInt(&hOk);
        }
        if (!wOk || !hOk || width <= 0 || height <= 0 || width > 10000 || height > 10000) {
            std::fprintf(stderr, "tolvane-bare-window: --size WIDTHxHEIGHT\n");
            return 2;
        }
    }
    BareWindow window;
    window.setObjectName(QStringLiteral("bare-window"));
    window.setAccessibleName(QStringLiteral("Bare window"));
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(width, height);
    window.show();
    return app.exec();
}
