/*
 * Reads web archives from property-list bytes and writes them back as binary property lists.
 * Reading parses the bytes (binary or XML) with the foundation readers, then takes the main
 * resource's dictionary and each subresource's dictionary, moving their data out rather than
 * copying it. Writing streams through BinaryArchiveWriter. It counts the objects beforehand, which
 * fixes the reference width and each object's index. It then emits the objects, the offset table
 * and the trailer in one pass through the caller's function, releasing each resource's data once
 * written. The lvalue writeBinary copies the archive and collects the pieces into a string; the
 * rvalue overload consumes the archive.
 */
#include "platform/web/WebArchive.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/foundation/Utf8.h"
#include "platform/web/WebArchiveLimits.h"

namespace web {
namespace {

using foundation::PropertyDictionary;

// Mutable, so that large values can be moved out of a list just read.
template <typename T>
T* field(PropertyDictionary& dictionary, const char* key) {
    // A key that is absent and a key holding another type both give null, so callers treat a
    // wrongly typed value as missing.
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : std::get_if<T>(&it->second.value);
}

// Takes the resource's values out of `dictionary` (the data is moved, not copied: it may be large).
std::optional<WebResource> readResource(PropertyDictionary& dictionary) {
    const auto* url = field<std::string>(dictionary, "WebResourceURL");
    auto* data = field<foundation::Data>(dictionary, "WebResourceData");
    const auto* mimeType = field<std::string>(dictionary, "WebResourceMIMEType");
    // All three are required, and the data is moved only after they are known present, so a
    // rejected dictionary keeps its data.
    if (!url || !data || !mimeType) return std::nullopt;
    WebResource resource{*url, std::move(*data), *mimeType, {}, {}};
    if (const auto* encoding = field<std::string>(dictionary, "WebResourceTextEncodingName")) {
        resource.textEncodingName = *encoding;
    }
    if (const auto* frame = field<std::string>(dictionary, "WebResourceFrameName")) resource.frameName = *frame;
    return resource;
}

// The binary property list ("bplist00") of an archive, written in one pass: the objects in order
// (the root dictionary, the seven keys once each, then each resource's dictionary followed by its
// values), the table of their offsets, the trailer. Every object's place is known before it is
// written, so references need no second pass; a resource's data is written straight from the
// resource and given up after it.
class BinaryArchiveWriter {
public:
    // Holds `write` by reference: the function must outlive the writer, which is built and used
    // within one call of writeBinary.
    explicit BinaryArchiveWriter(const std::function<bool(std::string_view)>& write) : write_(write) {}

    bool write(WebResource mainResource, std::vector<WebResource> subresources) {
        // Objects: root, 7 keys, the main dictionary and its values, the list, each subresource.
        std::uint64_t count = 1 + kKeys.size() + objectsOf(mainResource, true) + 1;
        // Counted before anything is written, as every reference's width depends on the total;
        // example: a main resource without encoding and no subresources gives 1 + 7 + 5 + 1 = 14
        // objects, so references take one byte.
        for (const auto& resource : subresources) count += objectsOf(resource, false);
        refSize_ = bytesFor(count);
        if (!put("bplist00")) return false;

        // Indices follow write order: the keys are objects 1 to 7, so the main dictionary is 8 and
        // the list comes right after the main resource's values (13 in the example above).
        const std::uint64_t mainIndex = 1 + kKeys.size();
        const std::uint64_t listIndex = mainIndex + objectsOf(mainResource, true);
        // The root: {"WebMainResource": main, "WebSubresources": list}.
        begin();
        // A dictionary lists all its key references, then all its value references, in matching
        // order.
        if (!container(0xD0, 2) || !ref(key("WebMainResource")) || !ref(key("WebSubresources")) || !ref(mainIndex) ||
            !ref(listIndex)) {
            return false;
        }
        // Written in kKeys order, so key() gives each key's object index.
        for (const char* name : kKeys) {
            begin();
            if (!text(name)) return false;
        }
        if (!resource(std::move(mainResource), true)) return false;
        begin();
        if (!container(0xA0, subresources.size())) return false;
        // Each subresource's dictionary index is known ahead: the one after the list, then
        // advanced by the objects the previous resource takes.
        std::uint64_t next = listIndex + 1;
        for (const auto& each : subresources) {
            if (!ref(next)) return false;
            next += objectsOf(each, false);
        }
        for (auto& each : subresources) {
            if (!resource(std::move(each), false)) return false;
            // Resets the moved-from element so that its strings are released as well as its data.
            each = {};
        }
        // The offset table and the trailer.
        const std::uint64_t tableOffset = position_;
        // Offsets only grow, so the last is the largest and its width sets the table's.
        const unsigned offsetSize = bytesFor(offsets_.empty() ? 0 : offsets_.back() + 1);
        for (auto offset : offsets_) {
            if (!number(offset, offsetSize)) return false;
        }
        // The 32-byte trailer: six zero bytes, the offset and reference widths, then the object
        // count, the top object (0, the root) and the table's offset, each in 8 bytes.
        std::string trailer(6, '\0');
        trailer += static_cast<char>(offsetSize);
        trailer += static_cast<char>(refSize_);
        return put(trailer) && number(offsets_.size(), 8) && number(0, 8) && number(tableOffset, 8);
    }

private:
    static constexpr std::array<const char*, 7> kKeys{"WebMainResource",    "WebSubresources",
                                                     "WebResourceURL",     "WebResourceData",
                                                     "WebResourceMIMEType", "WebResourceTextEncodingName",
                                                     "WebResourceFrameName"};

    // Gives the key object's index, 1 to 7; an unknown name gives 0.
    static std::uint64_t key(std::string_view name) {
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            if (name == kKeys[i]) return 1 + i;
        }
        return 0;
    }
    static bool hasEncoding(const WebResource& resource) { return !resource.textEncodingName.empty(); }
    // The resource's dictionary and its values.
    static std::uint64_t objectsOf(const WebResource& resource, bool main) { return 4 + hasEncoding(resource) + main; }
    // The smallest of 1, 2, 4 or 8 bytes that holds `value`; used for references, offsets and long
    // counts.
    static unsigned bytesFor(std::uint64_t value) {
        if (value <= 0xFF) return 1;
        if (value <= 0xFFFF) return 2;
        if (value <= 0xFFFFFFFFu) return 4;
        return 8;
    }

    bool resource(WebResource resource, bool main) {
        // The index this dictionary is about to take, since begin() appends the next offset; its
        // values follow as self + 1 onward.
        const std::uint64_t self = offsets_.size();
        std::vector<std::uint64_t> keys{key("WebResourceURL"), key("WebResourceData"), key("WebResourceMIMEType")};
        if (hasEncoding(resource)) keys.push_back(key("WebResourceTextEncodingName"));
        // The main resource always carries a frame name, even an empty one; objectsOf counts it
        // the same way, so indices agree.
        if (main) keys.push_back(key("WebResourceFrameName"));
        begin();
        if (!container(0xD0, keys.size())) return false;
        for (auto each : keys) {
            if (!ref(each)) return false;
        }
        for (std::uint64_t i = 1; i <= keys.size(); ++i) {
            if (!ref(self + i)) return false;
        }
        begin();
        if (!text(resource.url)) return false;
        begin();
        // Data object: marker 0x4 with the byte count, then the bytes as they are.
        if (!container(0x40, resource.data.size()) ||
            !put(std::string_view(reinterpret_cast<const char*>(resource.data.data()), resource.data.size()))) {
            return false;
        }
        // Swapping with an empty Data frees the buffer itself, not only its size, once written.
        foundation::Data().swap(resource.data);
        begin();
        if (!text(resource.mimeType)) return false;
        if (hasEncoding(resource)) {
            begin();
            if (!text(resource.textEncodingName)) return false;
        }
        if (main) {
            begin();
            if (!text(resource.frameName)) return false;
        }
        return true;
    }

    // Records where the next object starts; called once per object, so offsets_.size() is the next
    // object's index.
    void begin() { offsets_.push_back(position_); }

    bool put(std::string_view bytes) {
        position_ += bytes.size();
        // The position advances even when nothing is handed on; an empty piece never reaches
        // `write_`.
        return bytes.empty() || write_(bytes);
    }
    bool number(std::uint64_t value, unsigned size) {
        char bytes[8];
        // Big-endian in `size` bytes, higher bits dropped: 0x1234 in 2 bytes gives 0x12 then 0x34.
        for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<char>(value >> (8 * (size - 1 - i)));
        return put(std::string_view(bytes, size));
    }
    bool ref(std::uint64_t index) { return number(index, refSize_); }
    // A marker with its count: in the marker's low bits below 15, else as an integer object after it.
    bool container(unsigned marker, std::uint64_t count) {
        if (count < 15) return put(std::string(1, static_cast<char>(marker | count)));
        const unsigned size = bytesFor(count);
        // The integer marker's low bits are the base-2 logarithm of its width; 20 entries give
        // marker | 0x0F, then 0x10 and the byte 20.
        const unsigned power = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
        return put(std::string(1, static_cast<char>(marker | 0x0F))) &&
               put(std::string(1, static_cast<char>(0x10 | power))) && number(count, size);
    }
    // ASCII as it is; any other text as UTF-16 (big-endian), its ill-formed bytes replaced.
    bool text(std::string_view value) {
        // ASCII takes one byte per character, counted in bytes.
        if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return container(0x50, value.size()) && put(value);
        }
        const std::string utf8 = foundation::repairedUtf8(value);
        std::u16string units;
        for (std::size_t at = 0; at < utf8.size();) {
            const std::size_t length = foundation::utf8CharacterLength(utf8, at);
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
            // Decodes one code point, the masks chosen by the sequence's length.
            char32_t code = length == 1 ? byte(0)
                            : length == 2 ? (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu)
                            : length == 3 ? (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu)
                                          : (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                                                (byte(3) & 0x3Fu);
            // Code points beyond the basic plane become a surrogate pair: U+1F600 leaves 0xF600,
            // giving 0xD83D then 0xDE00.
            if (code >= 0x10000) {
                code -= 0x10000;
                units += static_cast<char16_t>(0xD800 + (code >> 10));
                units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
            } else {
                units += static_cast<char16_t>(code);
            }
            // At least one byte is consumed, so a zero length cannot stall the loop.
            at += std::max<std::size_t>(length, 1);
        }
        // The count is in UTF-16 units, not in characters or bytes.
        if (!container(0x60, units.size())) return false;
        for (char16_t unit : units) {
            if (!number(unit, 2)) return false;
        }
        return true;
    }

    const std::function<bool(std::string_view)>& write_;
    unsigned refSize_ = 1;
    std::uint64_t position_ = 0;
    std::vector<std::uint64_t> offsets_;
};

}  // namespace

std::optional<WebArchive> WebArchive::read(const std::string& bytes) {
    // Checked before parsing, so oversized input is refused without being read.
    if (bytes.size() > maximumArchiveBytes) return std::nullopt;
    // The builder writes binary lists; an XML one is read within the general property-list limit.
    auto root = bytes.starts_with("bplist00") ? foundation::readBinaryPropertyList(bytes, maximumArchiveBytes)
                                              : foundation::readPropertyList(bytes);
    if (!root) return std::nullopt;
    auto* main = field<PropertyDictionary>(*root, "WebMainResource");
    if (!main) return std::nullopt;
    auto mainResource = readResource(*main);
    if (!mainResource) return std::nullopt;
    WebArchive archive{std::move(*mainResource), {}};
    // Subresources are optional: an absent or wrongly typed list leaves none, and entries that are
    // not dictionaries or lack a key are skipped one by one.
    if (auto* list = field<foundation::PropertyArray>(*root, "WebSubresources")) {
        for (auto& entry : *list) {
            auto* dictionary = std::get_if<PropertyDictionary>(&entry.value);
            if (!dictionary) continue;
            if (auto resource = readResource(*dictionary)) archive.subresources.push_back(std::move(*resource));
        }
    }
    return archive;
}

std::string WebArchive::writeBinary() const& {
    std::string bytes;
    // The writing overload consumes its archive, so it works on a copy and this archive stays
    // intact; the collector never refuses a piece.
    WebArchive copy = *this;
    std::move(copy).writeBinary([&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}

bool WebArchive::writeBinary(const std::function<bool(std::string_view)>& write) && {
    // The resources are moved into the writer, which gives up each one's data once written; this
    // archive is left moved from.
    return BinaryArchiveWriter(write).write(std::move(mainResource), std::move(subresources));
}

}  // namespace web
