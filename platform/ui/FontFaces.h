#pragma once
// The font files text is measured with, and the widths of texts set in them.
//
// The application's families stand for fonts installed from Debian with the same role and close
// metrics: Nunito Sans and the system font are Inter at the matching weight, Source Serif Pro is
// DejaVu Serif, Menlo is DejaVu Sans Mono (Menlo is drawn from the same design). Glyph advances come
// from the font file through FreeType and HarfBuzz, unhinted, so that "iiii" is narrower than
// "WWWW" as on a phone. Chinese, Japanese and Korean characters (and the full-width forms) are a
// whole em wide; a character the font has no glyph for is half an em.
//
// Faces open on first use and stay open; the width of each text in each face is kept (a reading
// that changes 25 times a second reuses the widths of its words). Where a font file is missing
// the width is estimated (half an em a character, a whole em for a wide one), and the first such
// miss says so once on stderr: layouts then still work, only less like a phone's.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/Font.h"

namespace ui {

class FontFaces {
public:
    // Looks for the font files under `root` (Debian's /usr/share/fonts by default).
    explicit FontFaces(std::string root = "/usr/share/fonts");
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The faces every label, button and check measures with.
    static FontFaces& shared();

    // Width in points of `text` (UTF-8, one line) in `font`, without letter spacing.
    double width(std::string_view text, const Font& font);
    // The file `font` is measured with, where it is installed; none where widths are estimated.
    std::optional<std::string> fileOf(const Font& font);
    // The family name the font file gives itself ("Inter"), where it is installed.
    std::optional<std::string> familyOf(const Font& font);

    // Whether `c` is drawn a whole em wide (Chinese, Japanese, Korean, full-width forms).
    static bool isWide(char32_t c);

private:
    struct Face;

    Face* faceFor(const Font& font);
    double shapedWidth(Face& face, std::string_view text, double size);

    std::string root_;
    std::mutex mutex_;
    void* library_ = nullptr;  // FT_Library
    // By file path; a face that failed to open is kept as null, so it is tried once.
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
    bool warned_ = false;
};

}  // namespace ui
