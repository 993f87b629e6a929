/*
 * Cuts a detail text at its backticks into alternating prose and code segments, dropping the blank
 * ones.
 */
#include "TolvaneKit/components/GoogleCloudApproval.h"

namespace tolvane::GoogleCloudApproval {

namespace {

bool isTrimmed(QChar ch)
{
    return ch == QChar(0x0020) || ch == QChar(0x00B7) || ch == QChar(0x000A);
}

QString trimmed(const QString& piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isTrimmed(piece.at(start))) ++start;
    while (end > start && isTrimmed(piece.at(end - 1))) --end;
    return piece.mid(start, end - start);
}

} // namespace

QList<Segment> segments(const QString& detail)
{
    QList<Segment> result;
    const QStringList pieces = detail.split(QChar(0x0060));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        const QString trimmedPiece = trimmed(piece);
        if (trimmedPiece.isEmpty()) continue;
        // The text before the first backtick has index 0, so code falls on odd indexes: "Run `ls `
        // now" gives prose "Run", code "ls " and prose "now". After an unpaired last backtick, the
        // rest counts as code.
        const bool code = i % 2 == 1;
        result.append({code ? piece : trimmedPiece, code});
    }
    return result;
}

} // namespace tolvane::GoogleCloudApproval
