/*
 * Decodes PNG and JPEG bytes into OpenCV matrices, and encodes matrices back into PNG or JPEG
 * files, by calling libpng and libjpeg directly. decodeImage picks a reader by the file's leading
 * signature. Each reader runs a header step, checks the size against maximumPixels, allocates the
 * matrix, then runs a row step that writes straight into the matrix's rows. Every step that calls
 * into a library sets its own jump point and returns false on a library error. The caller then
 * throws ImageCodecError with the message the error hook saved in PngIo or JpegErrors.
 */
#include "platform/ui/ImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// Both C libraries report errors by longjmp. Each step that can fail runs in a function of its
// own that holds no object with a destructor, so that a jump never skips one; the matrices and
// buffers are made between the steps.

namespace ui {
namespace {

// The eight bytes a PNG file opens with; only a prefix match is tested.
constexpr unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A JPEG starts with the start-of-image marker FF D8 followed by the first byte of the next
// marker.
constexpr unsigned char jpegSignature[] = {0xff, 0xd8, 0xff};

// True when `bytes` is at least as long as `signature` and begins with it; since both signatures
// are non-empty, an empty span matches neither.
bool startsWith(std::span<const unsigned char> bytes, std::span<const unsigned char> signature) {
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

void checkSize(long long width, long long height) {
    // Dividing instead of multiplying keeps the test free of overflow. With maximumPixels 2^28 and
    // a height of 16384, the quotient is 16384, so a width of 16385 is refused. A zero or negative
    // side is refused too, so the later casts to int always see values that fit.
    if (width <= 0 || height <= 0 || width > maximumPixels / height) {
        throw ImageCodecError("the image is " + std::to_string(width) + " × " + std::to_string(height) +
                              " pixels, more than can be decoded");
    }
}

// ---- PNG -------------------------------------------------------------------------------------

struct PngIo {
    // Input for pngRead: the whole file, its length and how far libpng has read; offset never
    // passes size.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    // Text of the last libpng error, filled by pngError and read once the failing step has
    // returned; it is zero-initialised, so a failure before any error gives an empty message.
    char message[200] = {};
    // Output string for pngWrite; null while reading.
    std::string* out = nullptr;
};

void pngRead(png_structp png, png_bytep into, png_size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // size - offset cannot wrap, because offset only advances by lengths already checked. A
    // request past the end becomes a libpng error, which jumps back to the step in progress.
    if (length > io->size - io->offset) png_error(png, "the file ends early");
    std::memcpy(into, io->data + io->offset, length);
    io->offset += length;
}

void pngWrite(png_structp png, png_bytep from, png_size_t length) {
    // Appends each chunk libpng produces to the output string.
    static_cast<PngIo*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(from), length);
}

// Nothing to flush: the output lands in memory.
void pngFlush(png_structp) {}

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    // snprintf truncates a long message to the 200-byte buffer and always terminates it.
    std::snprintf(io->message, sizeof io->message, "%s", message);
    // Returns to the setjmp of the running step, which then reports false.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void pngWarning(png_structp, png_const_charp) {}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    // Channels of the matrix to allocate (1, 3 or 4), as the transformations below leave them.
    int channels = 0;
};

// The header, and the transformations that give OpenCV's layout for it.
bool pngReadHeader(png_structp png, png_infop info, PngHeader* header) {
    // setjmp gives non-zero only when pngError jumps back here.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colourType, &interlace,
                 nullptr, nullptr);
    switch (header->colourType) {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE: {
        png_bytep alpha = nullptr;
        int transparent = 0;
        png_color_16p colour = nullptr;
        png_get_tRNS(png, info, &alpha, &transparent, &colour);
        // A tRNS chunk on a palette or RGB image adds an alpha channel, giving BGRA; without one
        // the result is BGR.
        header->channels = transparent > 0 ? 4 : 3;
        break;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA: header->channels = 4; break;
    // Grey decodes to one channel, and any tRNS it carries is stripped below.
    default: header->channels = 1; break;
    }
    const bool colour = header->channels > 1;
    if (header->bitDepth == 16) png_set_swap(png);  // the machine is little-endian, PNG is not
    // Fewer than four channels means no alpha is kept; with four, a tRNS chunk becomes a real
    // alpha channel.
    if (header->channels < 4) {
        png_set_strip_alpha(png);
    } else {
        png_set_tRNS_to_alpha(png);
    }
    if (header->colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Grey of 1, 2 or 4 bits is widened to 8 bits so that it fits a CV_8U matrix.
    if ((header->colourType & PNG_COLOR_MASK_COLOR) == 0 && header->bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Colour sources are reordered to BGR(A) for OpenCV; grey with alpha, which needs four
    // channels, becomes three copies of the grey plus alpha.
    if ((header->colourType & PNG_COLOR_MASK_COLOR) && colour) {
        png_set_bgr(png);
    } else if (colour) {
        png_set_gray_to_rgb(png);
    }
    // Lets png_read_image run every Adam7 pass over the same rows, so interlaced files fill the
    // matrix too.
    png_set_interlace_handling(png);
    // Applies the transformations to info, so that png_get_rowbytes in read() reports the
    // transformed row size.
    png_read_update_info(png, info);
    return true;
}

// Decodes every row into the given pointers, then reads the chunks that follow the image data.
bool pngReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

class PngReader {
public:
    // The span must outlive the reader: io_ points into it without copying.
    explicit PngReader(std::span<const unsigned char> bytes) {
        io_.data = bytes.data();
        io_.size = bytes.size();
        // Errors go to pngError with io_ as its pointer, so messages land in io_.message.
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io_, pngError, pngWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) throw ImageCodecError("no memory to decode the image");
        png_set_read_fn(png_, &io_, pngRead);
    }
    // The info struct is passed for freeing only when one was made.
    ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    cv::Mat read() {
        PngHeader header;
        if (!pngReadHeader(png_, info_, &header)) fail();
        // Above 8 bits, only 16-bit samples are accepted, the depth CV_16U holds.
        if (header.bitDepth > 8 && header.bitDepth != 16) throw ImageCodecError("unsupported PNG sample depth");
        checkSize(header.width, header.height);
        cv::Mat image(static_cast<int>(header.height), static_cast<int>(header.width),
                      CV_MAKETYPE(header.bitDepth == 16 ? CV_16U : CV_8U, header.channels));
        // A transformed row must fill exactly one matrix row. For example, a 100-pixel-wide 8-bit
        // BGRA image needs 400 bytes, as step[0] gives for this freshly allocated matrix. Any
        // other size means the transformations did not give the expected layout.
        if (png_get_rowbytes(png_, info_) != image.step[0]) throw ImageCodecError("unsupported PNG layout");
        // One pointer per matrix row, so libpng writes straight into the matrix.
        std::vector<png_bytep> rows(static_cast<std::size_t>(image.rows));
        for (int y = 0; y < image.rows; ++y) rows[static_cast<std::size_t>(y)] = image.ptr(y);
        if (!pngReadRows(png_, info_, rows.data())) fail();
        return image;
    }

private:
    [[noreturn]] void fail() const { throw ImageCodecError(std::string("damaged PNG: ") + io_.message); }

    PngIo io_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Writes the header, rows and trailer in one jump-protected step; the transformations are set
// after png_write_info, before any row is written.
bool pngWriteAll(png_structp png, png_infop info, const PngHeader* header, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, header->width, header->height, header->bitDepth, header->colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The matrix holds BGR(A), and this swaps it back to the RGB order a PNG stores.
    if (header->colourType & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
    // CV_16U samples are in host order, while PNG stores 16-bit samples big-endian.
    if (header->bitDepth == 16) png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// ---- JPEG ------------------------------------------------------------------------------------

struct JpegErrors {
    // First member, so the error-manager pointer that libjpeg hands to jpegError can be cast back
    // to the whole struct.
    jpeg_error_mgr manager;
    // Set by each step before it calls into libjpeg.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegError(j_common_ptr common) {
    auto* errors = reinterpret_cast<JpegErrors*>(common->err);
    (*common->err->format_message)(common, errors->message);
    // error_exit must not return; jumping to the step's setjmp replaces libjpeg's default, which
    // ends the process.
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are discarded.
void jpegMessage(j_common_ptr, int) {}

// Installs the standard manager, then overrides its exit and message hooks; runs before
// jpeg_create_* so the struct has its error handler from the start.
void jpegInitErrors(JpegErrors* errors) {
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = jpegError;
    errors->manager.emit_message = jpegMessage;
    errors->message[0] = '\0';
}

bool jpegReadHeader(jpeg_decompress_struct* jpeg, JpegErrors* errors, const unsigned char* data, unsigned long size) {
    if (setjmp(errors->jump)) return false;
    // Reads straight from the caller's bytes, which must stay alive until decompression ends.
    jpeg_mem_src(jpeg, data, size);
    jpeg_read_header(jpeg, TRUE);
    // Four components stay CMYK and are converted by hand in read(). Other colour images are asked
    // for as BGR through libjpeg-turbo's JCS_EXT_BGR.
    if (jpeg->num_components == 4) {
        jpeg->out_color_space = JCS_CMYK;
        jpeg->out_color_components = 4;
    } else if (jpeg->num_components > 1) {
        jpeg->out_color_space = JCS_EXT_BGR;
        jpeg->out_color_components = 3;
    } else {
        jpeg->out_color_space = JCS_GRAYSCALE;
        jpeg->out_color_components = 1;
    }
    // Fills output_width and output_height for the chosen colour space before the matrix is
    // allocated.
    jpeg_calc_output_dimensions(jpeg);
    return true;
}

// Rows into `first`, `step` bytes apart.
bool jpegReadRows(jpeg_decompress_struct* jpeg, JpegErrors* errors, unsigned char* first, std::size_t step) {
    if (setjmp(errors->jump)) return false;
    jpeg_start_decompress(jpeg);
    while (jpeg->output_scanline < jpeg->output_height) {
        // The row address comes from the scanline count and the matrix step, so padded rows are
        // honoured.
        JSAMPROW row = first + step * jpeg->output_scanline;
        // A short read without a library error also fails, with whatever message errors holds,
        // possibly none.
        if (jpeg_read_scanlines(jpeg, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(jpeg);
    return true;
}

class JpegReader {
public:
    JpegReader() {
        jpegInitErrors(&errors_);
        jpeg_.err = &errors_.manager;
        jpeg_create_decompress(&jpeg_);
    }
    ~JpegReader() { jpeg_destroy_decompress(&jpeg_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    cv::Mat read(std::span<const unsigned char> bytes) {
        if (!jpegReadHeader(&jpeg_, &errors_, bytes.data(), static_cast<unsigned long>(bytes.size()))) fail();
        // Checked before any pixel memory is taken.
        checkSize(jpeg_.output_width, jpeg_.output_height);
        const int width = static_cast<int>(jpeg_.output_width);
        const int height = static_cast<int>(jpeg_.output_height);
        // Output that is not CMYK has 1 or 3 channels and is decoded straight into the result.
        if (jpeg_.out_color_space != JCS_CMYK) {
            cv::Mat image(height, width, CV_8UC(jpeg_.out_color_components));
            if (!jpegReadRows(&jpeg_, &errors_, image.data, image.step[0])) fail();
            return image;
        }
        cv::Mat cmyk(height, width, CV_8UC4);
        if (!jpegReadRows(&jpeg_, &errors_, cmyk.data, cmyk.step[0])) fail();
        cv::Mat image(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y) {
            const unsigned char* from = cmyk.ptr(y);
            unsigned char* to = image.ptr(y);
            // Each CMYK pixel becomes BGR: R from C, G from M and B from Y, each computed as k -
            // (255 - c) * k / 256. With k = 200, c = 255 gives 200 and c = 0 gives 200 - 199 = 1;
            // k = 0 always gives 0.
            for (int x = 0; x < width; ++x, from += 4, to += 3) {
                const int k = from[3];
                to[2] = static_cast<unsigned char>(k - ((255 - from[0]) * k >> 8));
                to[1] = static_cast<unsigned char>(k - ((255 - from[1]) * k >> 8));
                to[0] = static_cast<unsigned char>(k - ((255 - from[2]) * k >> 8));
            }
        }
        return image;
    }

private:
    [[noreturn]] void fail() const {
        // libjpeg's message is added after a colon only when one was saved.
        throw ImageCodecError(std::string("damaged JPEG") + (errors_.message[0] ? ": " : "") + errors_.message);
    }

    JpegErrors errors_;
    // Zero-initialised; err is set in the constructor before libjpeg sees the struct.
    jpeg_decompress_struct jpeg_{};
};

bool jpegWriteAll(jpeg_compress_struct* jpeg, JpegErrors* errors, const cv::Mat* image, int quality,
                  unsigned char** out, unsigned long* size) {
    if (setjmp(errors->jump)) return false;
    // libjpeg allocates and grows *out itself, and the caller frees it.
    jpeg_mem_dest(jpeg, out, size);
    jpeg->image_width = static_cast<JDIMENSION>(image->cols);
    jpeg->image_height = static_cast<JDIMENSION>(image->rows);
    jpeg->input_components = image->channels();
    // Three channels are read as BGR and one as grey; in_color_space must be set before
    // jpeg_set_defaults, which depends on it.
    jpeg->in_color_space = image->channels() == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_set_defaults(jpeg);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(jpeg, quality, TRUE);
    jpeg_start_compress(jpeg, TRUE);
    while (jpeg->next_scanline < jpeg->image_height) {
        // libjpeg takes non-const rows but only reads them; taking ptr row by row also handles a
        // matrix that is not continuous.
        JSAMPROW row = const_cast<unsigned char*>(image->ptr(static_cast<int>(jpeg->next_scanline)));
        jpeg_write_scanlines(jpeg, &row, 1);
    }
    jpeg_finish_compress(jpeg);
    return true;
}

}  // namespace

cv::Mat decodeImage(std::span<const unsigned char> bytes) {
    // The signature chooses the reader, and the temporary reader holds the library state only for
    // this call.
    if (startsWith(bytes, pngSignature)) return PngReader(bytes).read();
    if (startsWith(bytes, jpegSignature)) return JpegReader().read(bytes);
    throw ImageCodecError("not a PNG or JPEG image");
}

std::string encodePng(const cv::Mat& image) {
    const int channels = image.channels();
    if (image.empty() || image.dims != 2 || (image.depth() != CV_8U && image.depth() != CV_16U) ||
        (channels != 1 && channels != 3 && channels != 4)) {
        throw ImageCodecError("a PNG holds 8-bit or 16-bit grey, BGR or BGRA");
    }
    // A matrix that is not continuous is copied, so that `whole` owns one block of rows.
    const cv::Mat whole = image.isContinuous() ? image : image.clone();
    std::string out;
    PngIo io;
    io.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Row pointers into `whole`, which lives until the write is done.
    std::vector<png_bytep> rows(static_cast<std::size_t>(whole.rows));
    for (int y = 0; y < whole.rows; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(whole.ptr(y));
    PngHeader header;
    header.width = static_cast<png_uint_32>(whole.cols);
    header.height = static_cast<png_uint_32>(whole.rows);
    header.bitDepth = whole.depth() == CV_16U ? 16 : 8;
    // 1, 3 and 4 channels map to grey, RGB and RGBA; the BGR order is handled in pngWriteAll.
    header.colourType = channels == 1 ? PNG_COLOR_TYPE_GRAY : channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    bool written = false;
    // If either struct could not be made, nothing is written and the thrown message has no libpng
    // text.
    if (png && info) {
        png_set_write_fn(png, &io, pngWrite, pngFlush);
        written = pngWriteAll(png, info, &header, rows.data());
    }
    // Runs on every path, success or failure, before any throw.
    png_destroy_write_struct(&png, &info);
    if (!written) throw ImageCodecError(std::string("the PNG could not be written: ") + io.message);
    return out;
}

std::string encodeJpeg(const cv::Mat& image, int quality) {
    if (image.empty() || image.dims != 2 || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3)) {
        throw ImageCodecError("a JPEG holds 8-bit grey or BGR");
    }
    JpegErrors errors;
    jpegInitErrors(&errors);
    jpeg_compress_struct jpeg{};
    jpeg.err = &errors.manager;
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = jpegWriteAll(&jpeg, &errors, &image, quality, &buffer, &size);
    // The compressor is destroyed first; the buffer from jpeg_mem_dest is separate from it and is
    // released with free.
    jpeg_destroy_compress(&jpeg);
    std::string out;
    if (written) out.assign(reinterpret_cast<const char*>(buffer), size);
    // Freed on success and failure alike; after a failure it may hold part of a file.
    std::free(buffer);
    if (!written) throw ImageCodecError(std::string("the JPEG could not be written: ") + errors.message);
    return out;
}

}  // namespace ui
