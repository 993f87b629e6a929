// Makes a video clip of about the given size for trying the shrinking by
// hand: tolvane-make-clip <out.mp4> <megabytes> [seconds]. Generated, never
// stored.
#include "tests/support/VideoClips.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tolvane-make-clip <out.mp4> <megabytes> [seconds]\n");
        return 2;
    }
    bool ok = false;
    const double megabytes = args.at(2).toDouble(&ok);
    if (!ok || megabytes <= 0) {
        std::fprintf(stderr, "megabytes must be a positive number\n");
        return 2;
    }
    tolvane::test::VideoClipSpec spec;
    spec.bytes = qint64(megabytes * 1'048'576);
    spec.seconds = args.size() > 3 ? std::max(1.0, args.at(3).toDouble()) : 12;
    QString error;
    if (!tolvane::test::makeVideoClip(args.at(1), spec, &error)) {
        std::fprintf(stderr, "could not make the clip: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
