/*
 * Reads or replaces the dictation words. Both calls decode the same Response and hand it to
 * wordsOf, which turns it into a list or a DictationWordsError.
 */
#include "TolvaneKit/networking/dictation/DictationWordsAPI.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

DictationWordsAPI::Response DictationWordsAPI::Response::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Response out;
    out.ok = r.required<bool>(u"ok");
    out.words = r.optional<QList<DictationWord>>(u"words");
    out.error = r.optional<QString>(u"error");
    return out;
}

QList<DictationWord> DictationWordsAPI::wordsOf(const Response& response)
{
    // The second test is for presence, not content: ok with "words": [] returns an empty list,
    // while ok without "words" throws couldNotLoad unless the answer brings its own error text.
    if (response.ok && response.words) return *response.words;
    throw DictationWordsError(response.error.value_or(couldNotLoad));
}

QCoro::Task<QList<DictationWord>> DictationWordsAPI::load(CancellationToken token) const
{
    const Response response = co_await m_client.request<Response>(path, QStringLiteral("GET"), std::nullopt, token);
    co_return wordsOf(response);
}

QCoro::Task<QList<DictationWord>> DictationWordsAPI::save(QList<DictationWord> words, CancellationToken token) const
{
    // Joined by hand, so listBytes has to supply one complete JSON value.
    QByteArray body = "{\"words\":" + DictationWord::listBytes(words) + '}';
    const Response response = co_await m_client.request<Response>(path, QStringLiteral("PUT"), std::move(body), token);
    co_return wordsOf(response);
}

} // namespace tolvane
