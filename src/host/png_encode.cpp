#include "host/png_encode.h"

#include <csetjmp>

#include <png.h>

namespace tovk::host {

namespace {

struct Sink {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void flush_nothing(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
  auto *sink = static_cast<Sink *>(png_get_error_ptr(png));
  sink->error = message ? message : "unknown error";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png_rgba(const RgbaImage &image) {
  if (image.width == 0 || image.height == 0)
    return std::unexpected(std::string("The image to encode is empty."));
  if (image.pixels.size() != std::size_t(image.width) * image.height * 4)
    return std::unexpected(std::string("The image's pixel data does not match its size."));

  Sink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (!png)
    return std::unexpected(std::string("PNG encoding failed: out of memory"));
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(std::string("PNG encoding failed: out of memory"));
  }
  // Nothing with a destructor may live between setjmp and the calls that can longjmp.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected("PNG encoding failed: " + sink.error);
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Screens compress well at a low level; the image goes out at once.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  const std::size_t stride = std::size_t(image.width) * 4;
  for (std::uint32_t row = 0; row < image.height; ++row)
    png_write_row(png, const_cast<png_bytep>(image.pixels.data() + row * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(sink.bytes);
}

} // namespace tovk::host
