/*
 * Reads single pixels of a frame in the engine's y-up coordinates and saves a frame as a PNG
 * through libpng. WritePng checks the picture, copies its pixels, and owns the file and buffers;
 * Encode only runs libpng over them and returns a fixed message, or null on success. The caller's
 * picture is left unchanged.
 */
#include "engine/backends/sdl/Picture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::sdl {

Color Picture::AtScreen(int x, int y) const {
    // Rows are stored top first while y counts up: with height 4, y = 0 reads row 3 and y = 3
    // reads row 0.
    int row = height - 1 - y;
    if (x < 0 || x >= width || row < 0 || row >= height) return Color::Clear();
    size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (i + 3 >= rgba.size()) return Color::Clear();
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

namespace {
// Kept apart from WritePng so libpng's longjmp crosses no C++ object with a destructor.
const char* Encode(FILE* f, int width, int height, const uint8_t* rows, png_bytep* rowPointers) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // With no error handler given, libpng reports a failure by jumping back here, so this must
    // come before the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "the PNG encoder failed";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        rowPointers[y] =
            const_cast<png_bytep>(rows + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}
}  // namespace

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Signs are tested first, so the casts to size_t never see a negative size.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
        return fail("there is no picture to save");
    // Frames are opaque whatever the renderer left in the alpha channel.
    std::vector<uint8_t> opaque = picture.rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot write " + path + ": " + std::strerror(errno));
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    const char* problem = Encode(f, picture.width, picture.height, opaque.data(), rows.data());
    // Closing flushes buffered bytes, so a full disk may show only here. It also runs after a
    // failed encode, before the file is removed.
    bool closed = std::fclose(f) == 0;
    if (problem || !closed) {
        std::remove(path.c_str());
        return fail("cannot write " + path + ": " + (problem ? problem : "the disk refused it"));
    }
    return true;
}

}  // namespace engine::sdl
