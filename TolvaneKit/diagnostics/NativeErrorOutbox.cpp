/*
 * Stores each error report as its own JSON file; a later flush reads the files back, asks the
 * throttle and hands each allowed report to the post function. A file goes away once its post
 * returns, or when it cannot be opened or parsed. A throttled or failed report stays for another
 * flush. flush works on copies of the members, so it does not need the outbox after it has
 * suspended.
 */
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/PrivateFiles.h"
#include "TolvaneKit/diagnostics/NativeErrorKind.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QUuid>

#include <algorithm>

namespace tolvane {

namespace {

/// The first `limit` user-perceived characters of `text`.
QString firstGraphemes(const QString& text, int limit)
{
    // A grapheme takes at least one UTF-16 unit, so text this short cannot hold more than `limit`
    // of them.
    if (text.size() <= limit) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The end came before the limit: many units, but few enough graphemes.
        if (next < 0) return text;
        position = next;
        ++count;
    }
    return text.left(position);
}

} // namespace

NativeErrorOutbox::NativeErrorOutbox(QString directory, std::shared_ptr<NativeErrorThrottle> throttle, Post post,
                                     Note note, Clock* clock)
    : m_dir(std::move(directory))
    , m_throttle(std::move(throttle))
    , m_post(std::move(post))
    , m_note(note ? std::move(note) : Note([](const QString& text) { Log::failure(text); }))
    , m_clock(clock ? clock : Clock::system())
    , m_flushing(std::make_shared<bool>(false))
{
}

QString NativeErrorOutbox::stableFileSuffix(const QString& key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool NativeErrorOutbox::enqueue(const QString& kind, const QString& build, const QString& detail,
                                const std::optional<QString>& idempotencyKey)
{
    // The kind is renamed before it is stored, so the throttle later sees "hang_error" and limits
    // it as an error.
    const NativeErrorEntry entry{NativeErrorKind::reported(kind), build, firstGraphemes(detail, kMaxDetailCharacters)};
    const QByteArray bytes = entry.toJsonBytes();
    // Private like everything else the app writes: folders 0700 as they are made.
    if (!PrivateFiles::makeFolder(m_dir)) {
        m_note(QStringLiteral("error report queue write failed: could not create the folder"));
        return false;
    }
    // The same key gives the same file name, which the check below recognises; without a key a
    // random UUID keeps reports apart.
    const QString name = idempotencyKey ? stableFileSuffix(*idempotencyKey)
                                        : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = QDir(m_dir).filePath(name + QStringLiteral(".json"));
    // The key holds only while its file is queued. After delivery has removed the file, the same
    // key queues a new one.
    if (QFileInfo::exists(path)) return true;
    const WriteResult result = AtomicFileWriter::writeNow(path, bytes);
    if (!result.ok()) {
        m_note(QStringLiteral("error report queue write failed: ") + result.error);
        return false;
    }
    return true;
}

QCoro::Task<void> NativeErrorOutbox::flush()
{
    if (*m_flushing) co_return;
    // Keep the flag alive even if the outbox goes away while a post is awaited.
    const std::shared_ptr<bool> flushing = m_flushing;
    *flushing = true;
    // Everything used after the co_await is copied, since the members may be gone by then. The
    // clock is a plain pointer and must outlive the flush.
    const QString dir = m_dir;
    const auto throttle = m_throttle;
    const Post post = m_post;
    const Note note = m_note;
    Clock* const clock = m_clock;

    QStringList names;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        if (info.suffix() == QLatin1String("json")) names.append(info.fileName());
    // Names are hashes or random UUIDs, so this order is repeatable but says nothing about age.
    std::sort(names.begin(), names.end());
    if (names.size() > kFilesPerFlush) names.resize(kFilesPerFlush);

    for (const QString& name : names) {
        const QString path = QDir(dir).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QFile::remove(path);
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        NativeErrorEntry entry;
        try {
            entry = NativeErrorEntry::fromJson(json::parse(bytes));
        } catch (const JsonError&) {
            QFile::remove(path);
            continue;
        }
        if (!throttle->allow(entry.kind, entry.detail, clock->uptimeMs())) {
            note(QStringLiteral("error report throttled and kept for retry: ") + entry.kind);
            // Only this report is passed over; the ones after it still get their turn.
            continue;
        }
        QString failure;
        try {
            co_await post(entry);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            if (failure.isEmpty()) failure = QStringLiteral("unknown error");
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        // The string starts out null and both handlers set a text, so null means the post returned
        // normally.
        if (!failure.isNull()) {
            // allow has already recorded the report as sent. Without this, the retry would be
            // refused until the window had passed.
            throttle->forget(entry.kind, entry.detail);
            note(QStringLiteral("error report not sent, kept for the next try: ") + failure);
            break;
        }
        QFile::remove(path);
    }
    *flushing = false;
}

} // namespace tolvane
