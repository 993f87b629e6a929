#include "homesim/HttpWire.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace tolvane::homesim::HttpWire {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: break;
    }
    if (status >= 200 && status < 300) return "Success";
    if (status >= 300 && status < 400) return "Redirection";
    if (status >= 400 && status < 500) return "Client Error";
    if (status >= 500 && status < 600) return "Server Error";
    return "Status";
}

bool statusHasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

QByteArray head(int status, const HeaderList& headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    return out;
}

HeaderList answerHeaders(const SimResponse& response, qsizetype contentLength)
{
    HeaderList headers;
    bool namesContentType = false;
    for (const auto& header : response.headers) {
        if (header.first.compare("content-type", Qt::CaseInsensitive) == 0) namesContentType = true;
    }
    if (!namesContentType && !response.contentType.isEmpty()) headers.append({"Content-Type", response.contentType});
    if (contentLength >= 0 && !statusHasNoBody(response.status))
        headers.append({"Content-Length", QByteArray::number(qint64(contentLength))});
    for (const auto& header : response.headers) {
        if (header.first.compare("content-length", Qt::CaseInsensitive) == 0) continue;
        headers.append(header);
    }
    return headers;
}

QByteArray encode(const SimResponse& response, bool headRequest)
{
    const bool noBody = statusHasNoBody(response.status);
    QByteArray out = head(response.status, answerHeaders(response, response.body.size()));
    if (!noBody && !headRequest) out += response.body;
    return out;
}

QByteArray chunk(const QByteArray& payload)
{
    if (payload.isEmpty()) return {};
    const QByteArray size = QByteArray::number(qint64(payload.size()), 16);
    QByteArray out;
    out.reserve(size.size() + payload.size() + 4); // one allocation, even for a large body
    out.append(size).append("\r\n").append(payload).append("\r\n");
    return out;
}

QByteArray lastChunk()
{
    return "0\r\n\r\n";
}

QByteArray sseEvent(const QByteArray& event, const QByteArray& data)
{
    QByteArray out;
    if (!event.isEmpty()) out += "event: " + event + '\n';
    const QList<QByteArray> lines = data.split('\n');
    for (const QByteArray& line : lines) out += "data: " + line + '\n';
    out += '\n';
    return out;
}

qsizetype headEnd(const QByteArray& bytes)
{
    const qsizetype at = bytes.indexOf("\r\n\r\n");
    return at < 0 ? -1 : at + 4;
}

void setTarget(SimRequest& request, const QByteArray& target)
{
    request.rawPathAndQuery = QString::fromLatin1(target);
    const qsizetype mark = target.indexOf('?');
    const QByteArray rawPath = mark < 0 ? target : target.left(mark);
    request.path = QUrl::fromPercentEncoding(rawPath);
    request.query = mark < 0 ? QUrlQuery() : QUrlQuery(QString::fromLatin1(target.mid(mark + 1)));
}

bool isRequestLine(const QByteArray& line)
{
    QByteArray text = line;
    if (text.endsWith('\n')) text.chop(1);
    if (text.endsWith('\r')) text.chop(1);
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != 3) return false;
    const QByteArray& method = parts[0];
    const QByteArray& target = parts[1];
    if (method.isEmpty() || target.isEmpty() || !target.startsWith('/')) return false;
    for (const char c : method) {
        const bool token = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!token) return false;
    }
    for (const char c : target) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) return false;
    }
    return parts[2] == "HTTP/1.1" || parts[2] == "HTTP/1.0";
}

std::optional<SimRequest> parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty() || !isRequestLine(lines.first())) return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    SimRequest request;
    request.method = requestLine[0];
    if (!requestLine[1].startsWith('/')) return std::nullopt;
    setTarget(request, requestLine[1]);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return std::nullopt;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (request.headers.contains(name)) request.headers[name] += ", " + value;
        else request.headers.insert(name, value);
    }
    return request;
}

bool isWebSocketUpgrade(const SimRequest& request)
{
    if (request.method != "GET") return false;
    if (request.header("upgrade").trimmed().compare("websocket", Qt::CaseInsensitive) != 0) return false;
    const QList<QByteArray> tokens = request.header("connection").split(',');
    for (const QByteArray& token : tokens) {
        if (token.trimmed().compare("upgrade", Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

} // namespace tolvane::homesim::HttpWire
