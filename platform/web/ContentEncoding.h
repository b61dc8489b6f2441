#pragma once
// An answer's body as it was meant, from the bytes a server sent with a Content-Encoding. The
// client asks for no encoding, but a server may send one anyway (a style sheet or an image stored
// compressed): kept as sent, a compressed image would be archived as corrupt data.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace web {

// Why `body`, sent with the Content-Encoding `contentEncoding`, cannot be had as it was meant in
// at most `maximumBytes`; none when it can, and `body` is then that. No encoding or "identity":
// the bytes as they are. "gzip" (or "x-gzip", its members one after another) and "deflate" (zlib's
// format, or the bare deflate data some servers send) are decoded. Anything else is refused: other
// encodings, more than one, data cut short or followed by other bytes, or a decoding longer than
// `maximumBytes`. Decoded in two passes, the first only measuring, so that the decoded body is
// allocated once at its length, and only after `room` (when given) agreed to that length held
// beside the encoded body; false refuses it.
std::optional<std::string> decodeContent(const std::string& contentEncoding, foundation::Data& body, std::size_t maximumBytes,
                                         const std::function<bool(std::size_t decodedBytes)>& room = {});

}  // namespace web
