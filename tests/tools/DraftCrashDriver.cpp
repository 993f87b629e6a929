// Drives a real draft workspace on a folder so a test can kill it at any
// moment and check what survives. Usage:
//   tolvane-draft-crash-driver <folder> <seed> [quit-after-steps]
// Every step is announced on stdout before it happens, and confirmed after
// the synchronous ones:
//   "T <text>"    the composer text is about to become <text>
//   "B <id>"      beginSend of request <id> is about to run
//   "SENT <id>"   beginSend returned: the attempt is on disk
//   "SYNC <text>" flushPendingWrites returned with <text> written
//   "QUIT <text>" the application quits now, with <text> unsaved for < 0.4 s
// Texts are plain letters, so a line holds exactly one of them.

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include <cstdio>

using namespace tolvane;

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <seed> [quit-after-steps]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QRandomGenerator random(quint32(QByteArray(argv[2]).toUInt()));
    const int quitAfter = argc > 3 ? QByteArray(argv[3]).toInt() : -1;

    QSettings settings(folder + QStringLiteral("/prefs.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);
    SessionDraftDiskStore store(folder + QStringLiteral("/SessionDrafts"));
    SessionDraftWorkspace workspace(SessionConversationTarget{QStringLiteral("server"), QStringLiteral("codex"),
                                                              QStringLiteral("crash")},
                                    &prefs, &store);
    say("READY " + workspace.text().toUtf8());

    int steps = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++steps;
        const QString letter(QChar(u'a' + char16_t(random.bounded(26))));
        if (quitAfter >= 0 && steps >= quitAfter) {
            const QString last = workspace.text() + letter;
            say("T " + last.toUtf8());
            workspace.setText(last);
            say("QUIT " + last.toUtf8());
            timer.stop();
            QCoreApplication::quit(); // aboutToQuit flushes the pending save
            return;
        }
        const quint32 roll = random.bounded(100);
        if (roll < 8 && !workspace.text().isEmpty()) {
            const SessionDraftSubmission submission = workspace.submission({});
            say("B " + submission.requestID.toUtf8());
            try {
                workspace.beginSend(submission, {}, submission.text, std::nullopt);
                say("SENT " + submission.requestID.toUtf8());
            } catch (const std::exception& e) {
                say(QByteArray("FAILED ") + e.what());
            }
        } else if (roll < 14) {
            workspace.flushPendingWrites();
            say("SYNC " + workspace.text().toUtf8());
        } else {
            const QString next = workspace.text() + letter;
            say("T " + next.toUtf8());
            workspace.setText(next);
        }
    });
    timer.start(int(random.bounded(2, 12)));
    const int code = app.exec();
    SessionDraftWorkspace::waitForBackgroundWrites();
    return code;
}
