/*
 * Measures text widths with FreeType faces shaped by HarfBuzz, choosing for each Font a file under
 * a root directory from its family, weight and italic style. faceFor opens each path once and
 * caches the face, or caches a null entry when the file is missing or unreadable, so later calls
 * for that path go straight to an estimate of half an em per character and a whole em per wide
 * one. shapedWidth caches each text's width in font units per face and scales it to the asked
 * size. Each public call holds the one mutex that guards both caches.
 */
#include "platform/ui/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

namespace ui {
namespace {

// The code point that starts at `text[i]`, and the bytes it takes (a malformed byte is one
// character of its own).
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length) {
    // The lead byte gives the length: below 0x80 one byte, from 0xF0 four, from 0xE0 three, from
    // 0xC0 two; a continuation byte met as a lead counts as one.
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken as one byte, so the loop never reads past
    // the end.
    if (i + length > text.size()) length = 1;
    if (length == 1) return lead;
    // Keeps the lead's payload bits (0x1F for two bytes, 0x0F for three, 0x07 for four), then adds
    // six bits per following byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t point = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return point;
}

std::string lowercaseLetters(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// The weight a font's name asks for, as Inter names its files ("SemiBold"); the longest match
// first, so that "ExtraBold" is not taken for "Bold".
std::string weightOf(const Font& font) {
    static const std::vector<std::pair<std::string, std::string>> weights = {
        {"extralight", "ExtraLight"}, {"ultralight", "ExtraLight"}, {"extrabold", "ExtraBold"}, {"ultrabold", "ExtraBold"},
        {"semibold", "SemiBold"},     {"demibold", "SemiBold"},     {"heavy", "Black"},         {"black", "Black"},
        {"medium", "Medium"},         {"light", "Light"},           {"thin", "Thin"},           {"bold", "Bold"}};
    std::string style = lowercaseLetters(font.fontName());
    // A known family's own letters say nothing of the weight.
    const std::string family = lowercaseLetters(font.familyName());
    // Strips the family's letters from the front: a name "FamilyName-SemiBold" of family "Family
    // Name" leaves "semibold". Skipped when the name is its own family, which would leave nothing.
    if (font.familyName() != font.fontName() && style.rfind(family, 0) == 0) style = style.substr(family.size());
    // The list puts extra and ultra before plain words and semi and demi before bold, and the
    // first word found wins.
    for (const auto& [word, weight] : weights) {
        if (style.find(word) != std::string::npos) return weight;
    }
    return "Regular";
}

bool isItalic(const Font& font) { return lowercaseLetters(font.fontName()).find("italic") != std::string::npos; }

// Where, under the fonts' root, the file that stands for `font` lies.
std::string relativeFileOf(const Font& font) {
    const std::string family = lowercaseLetters(font.familyName());
    const std::string weight = weightOf(font);
    // The serif and mono files come only in regular and bold, so SemiBold and heavier take bold
    // and the rest take regular.
    const bool heavy = weight == "SemiBold" || weight == "Bold" || weight == "ExtraBold" || weight == "Black";
    if (family.find("serif") != std::string::npos) {
        return std::string("truetype/dejavu/DejaVuSerif") + (heavy ? "-Bold" : "") + ".ttf";
    }
    if (family.find("menlo") != std::string::npos || family.find("mono") != std::string::npos ||
        family.find("courier") != std::string::npos) {
        return std::string("truetype/dejavu/DejaVuSansMono") + (heavy ? "-Bold" : "") + ".ttf";
    }
    const bool italic = isItalic(font);
    // A regular italic is just "Italic"; other weights append it, so SemiBold italic gives
    // "SemiBoldItalic".
    const std::string style = weight == "Regular" && italic ? "Italic" : weight + (italic ? "Italic" : "");
    return "opentype/inter/Inter-" + style + ".otf";
}

}  // namespace

struct FontFaces::Face {
    FT_Face ftFace = nullptr;
    hb_font_t* font = nullptr;
    double unitsPerEm = 1000;
    std::string family;
    // Width of each text measured so far, in font units.
    std::unordered_map<std::string, double> widths;

    ~Face() {
        if (font) hb_font_destroy(font);
        if (ftFace) FT_Done_Face(ftFace);
    }
};

// library_ stays null when FreeType fails to start, and faceFor then treats every font as missing.
FontFaces::FontFaces(std::string root) : root_(std::move(root)) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

FontFaces::~FontFaces() {
    // Faces are freed before the library that owns them.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

FontFaces& FontFaces::shared() {
    static FontFaces faces;
    return faces;
}

bool FontFaces::isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

FontFaces::Face* FontFaces::faceFor(const Font& font) {
    const std::string path = root_ + "/" + relativeFileOf(font);
    auto found = faces_.find(path);
    if (found != faces_.end()) return found->second.get();
    auto face = std::make_unique<Face>();
    std::error_code error;
    const bool exists = std::filesystem::is_regular_file(path, error);
    if (!exists || !library_ || FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face->ftFace) != 0) {
        face->ftFace = nullptr;
        face.reset();
        // Warns once for the whole object, not once per missing path.
        if (!warned_) {
            warned_ = true;
            std::cerr << "text: font file " << path << " is missing or unreadable; text widths are estimated "
                      << "(install fonts-inter and fonts-dejavu-core)\n";
        }
    } else {
        // A zero units-per-em falls back to 1000 so the later divisions stay defined.
        face->unitsPerEm = face->ftFace->units_per_EM > 0 ? face->ftFace->units_per_EM : 1000;
        face->family = face->ftFace->family_name ? face->ftFace->family_name : "";
        // The HarfBuzz face references the FreeType face, and the font takes its own reference, so
        // the face handle can be destroyed at once.
        hb_face_t* hbFace = hb_ft_face_create_referenced(face->ftFace);
        face->font = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        // Unhinted advances in font units, scaled to points per size afterwards.
        const int scale = static_cast<int>(face->unitsPerEm);
        // A scale equal to units per em returns advances in font units, so one cached width serves
        // every point size.
        hb_font_set_scale(face->font, scale, scale);
    }
    // A failed face is stored as null too, so the file check and FreeType open happen once per
    // path.
    return faces_.emplace(path, std::move(face)).first->second.get();
}

double FontFaces::shapedWidth(Face& face, std::string_view text, double size) {
    auto known = face.widths.find(std::string(text));
    if (known == face.widths.end()) {
        double units = 0;
        // The wide characters are a whole em each; the rest is shaped in pieces between them.
        std::size_t start = 0;
        auto shapePiece = [&](std::size_t end) {
            // Empty pieces, as between two adjacent wide characters, are not shaped.
            if (end <= start) return;
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf8(buffer, text.data() + start, static_cast<int>(end - start), 0, static_cast<int>(end - start));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(face.font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned g = 0; g < count; ++g) {
                // After shaping, codepoint holds the glyph index; glyph 0 means the font lacks the
                // character, counted as half an em like the estimate.
                units += infos[g].codepoint == 0 ? face.unitsPerEm / 2 : positions[g].x_advance;
            }
            hb_buffer_destroy(buffer);
        };
        // Each wide character ends the current piece and adds one em: for "ab", a wide one, then
        // "c", "ab" and "c" are shaped and one em is added.
        for (std::size_t i = 0, length = 1; i < text.size(); i += length) {
            if (isWide(codePointAt(text, i, length))) {
                shapePiece(i);
                units += face.unitsPerEm;
                start = i + length;
            }
        }
        shapePiece(text.size());
        // Kept for the program's life: the texts are the program's own, a few thousand words.
        constexpr std::size_t kMostWidths = 100000;
        // The cache is emptied whole once it holds 100000 texts.
        if (face.widths.size() >= kMostWidths) face.widths.clear();
        known = face.widths.emplace(std::string(text), units).first;
    }
    // Font units to points: 1100 units at 17 points with 2048 units per em give 1100 × 17 / 2048 ≈
    // 9.13.
    return known->second * size / face.unitsPerEm;
}

double FontFaces::width(std::string_view text, const Font& font) {
    std::lock_guard lock(mutex_);
    if (Face* face = faceFor(font)) return shapedWidth(*face, text, font.pointSize());
    // Estimate without a face: "ab" and one wide character at 17 points give 8.5 + 8.5 + 17 = 34.
    double width = 0;
    for (std::size_t i = 0, length = 1; i < text.size(); i += length) {
        width += isWide(codePointAt(text, i, length)) ? font.pointSize() : font.pointSize() / 2;
    }
    return width;
}

std::optional<std::string> FontFaces::fileOf(const Font& font) {
    std::lock_guard lock(mutex_);
    if (!faceFor(font)) return std::nullopt;
    // The same path faceFor used as its key, returned only when that file opened.
    return root_ + "/" + relativeFileOf(font);
}

std::optional<std::string> FontFaces::familyOf(const Font& font) {
    std::lock_guard lock(mutex_);
    if (Face* face = faceFor(font)) return face->family;
    return std::nullopt;
}

}  // namespace ui
