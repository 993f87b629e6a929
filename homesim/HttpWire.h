#pragma once
// The bytes of HTTP/1.1 as the stand-in server writes and reads them: answer
// heads, whole answers, chunked frames, server-sent events and the head of a
// request (read before a connection is handed to the HTTP engine).

#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <optional>

namespace tolvane::homesim::HttpWire {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

/// "OK", "Not Found", ...; a generic phrase for codes without a name here.
QByteArray reasonPhrase(int status);

/// Whether an answer with this status carries no body (1xx, 204, 304).
bool statusHasNoBody(int status);

/// "HTTP/1.1 <status> <reason>\r\n" followed by each header and the empty line.
QByteArray head(int status, const HeaderList& headers);

/// The headers of an answer: its content type (unless an extra header names
/// one), a Content-Length for `contentLength` bytes (omitted when negative or
/// when the status has no body) and its extra headers in order.
HeaderList answerHeaders(const SimResponse& response, qsizetype contentLength);

/// A complete answer. With `headRequest` the body is left out (the headers
/// still describe it).
QByteArray encode(const SimResponse& response, bool headRequest = false);

/// One chunk of a chunked body; an empty payload gives nothing (use
/// lastChunk() to end the body).
QByteArray chunk(const QByteArray& payload);
/// The zero-length chunk that ends a chunked body.
QByteArray lastChunk();

/// "event: <event>\n" (left out when empty) and one "data: " line per line
/// of `data`, then the empty line that ends the event.
QByteArray sseEvent(const QByteArray& event, const QByteArray& data);

/// Index just past the "\r\n\r\n" that ends a request head, or -1.
qsizetype headEnd(const QByteArray& bytes);

/// Fills path, query and rawPathAndQuery of `request` from a request target
/// such as "/a%2Fb?x=1". The path is percent-decoded; the raw form is kept.
void setTarget(SimRequest& request, const QByteArray& target);

/// Whether `line` (with or without its CRLF) is a request line this server
/// reads: a method of token characters, a target that starts with "/" and
/// holds no blank or control character, and "HTTP/1.0" or "HTTP/1.1",
/// separated by single spaces.
bool isRequestLine(const QByteArray& line);

/// Parses a complete request head (request line and headers, no body).
/// Returns nothing when the head is malformed.
std::optional<SimRequest> parseHead(const QByteArray& head);

/// Whether `request` asks to upgrade the connection to a WebSocket.
bool isWebSocketUpgrade(const SimRequest& request);

} // namespace tolvane::homesim::HttpWire
