// File writers: Debian's libpng, libjpeg and giflib do the encoding.
#include "pics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

// Discards the old pixels and clears all of them to the default Rgb.
void Canvas::resize(int width, int height) {
    w = width;
    h = height;
    px.assign((size_t)w * h, Rgb());
}

// Writes outside the canvas are dropped, which lets callers draw partly off the edge.
void Canvas::put(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w && y < h) {
        px[(size_t)y * w + x] = c;
    }
}

// Reads outside the canvas give the default Rgb instead of failing.
Rgb Canvas::get(int x, int y) const {
    if (x >= 0 && y >= 0 && x < w && y < h) {
        return px[(size_t)y * w + x];
    }
    return Rgb();
}

void Canvas::fill(int x, int y, int width, int height, Rgb c) {
    for (int j = y; j < y + height; j++) {
        for (int i = x; i < x + width; i++) {
            put(i, j, c);
        }
    }
}

// Creates every directory prefix of path, so "out/a/b.png" makes "out" then "out/a"; starting at 1
// keeps the root of an absolute path from being tried as an empty name, and mkdir failures such as
// an existing directory are ignored, so it always returns true.
bool makeParentDirs(const std::string &path) {
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') {
            std::string dir = path.substr(0, i);
            mkdir(dir.c_str(), 0755);
        }
    }
    return true;
}

// Enlarges a frame by its scale, one index byte per pixel in row-major order; mirroring flips the
// source column, so with w 3 and scale 2, output columns 0 and 1 read source column 2.
std::vector<uint8_t> scaledPixels(const Frame &f, bool mirrored, int *w, int *h) {
    *w = f.w * f.scale;
    *h = f.h * f.scale;
    std::vector<uint8_t> out((size_t)*w * *h);
    for (int y = 0; y < *h; y++) {
        for (int x = 0; x < *w; x++) {
            int sx = x / f.scale;
            if (mirrored) {
                sx = f.w - 1 - sx;
            }
            out[(size_t)y * *w + x] = f.at(sx, y / f.scale);
        }
    }
    return out;
}

namespace {

// Owns the output file and the libpng structures and releases them in its destructor, so every
// return path of the writers closes the file.
struct PngFile {
    FILE *fp = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile() {
        if (png != nullptr) {
            png_destroy_write_struct(&png, &info);
        }
        if (fp != nullptr) {
            fclose(fp);
        }
    }
    // Returns false if the file cannot be opened or either libpng structure cannot be created;
    // whatever was made is freed by the destructor.
    bool open(const std::string &path) {
        makeParentDirs(path);
        fp = fopen(path.c_str(), "wb");
        if (fp == nullptr) {
            fprintf(stderr, "%s: cannot write\n", path.c_str());
            return false;
        }
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png != nullptr ? png_create_info_struct(png) : nullptr;
        return info != nullptr;
    }
};

// Only plain pointers live in this frame, so libpng's longjmp is safe here.
bool writeRows(PngFile &pf, int w, int h, int colourType, const png_color *pal, int palCount, png_bytepp rows) {
    // libpng reports errors by jumping back here, which makes this call return false.
    if (setjmp(png_jmpbuf(pf.png))) {
        fprintf(stderr, "libpng failed\n");
        return false;
    }
    // Bit depth 8 with colour type choosing the layout: one index byte per pixel for palette
    // pictures, three bytes for RGB.
    png_set_IHDR(pf.png, pf.info, w, h, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (pal != nullptr) {
        png_set_PLTE(pf.png, pf.info, pal, palCount);
    }
    png_init_io(pf.png, pf.fp);
    png_write_info(pf.png, pf.info);
    png_write_image(pf.png, rows);
    png_write_end(pf.png, nullptr);
    return true;
}

} // namespace

// px holds w * h palette indices row by row; the row pointers point straight into it.
bool writeIndexedPng(const std::string &path, int w, int h, const std::vector<uint8_t> &px,
                     const std::vector<Rgb> &palette) {
    PngFile pf;
    if (!pf.open(path)) {
        return false;
    }
    std::vector<png_color> pal(palette.size());
    for (size_t i = 0; i < palette.size(); i++) {
        pal[i].red = palette[i].r;
        pal[i].green = palette[i].g;
        pal[i].blue = palette[i].b;
    }
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; y++) {
        rows[y] = const_cast<png_bytep>(&px[(size_t)y * w]);
    }
    return writeRows(pf, w, h, PNG_COLOR_TYPE_PALETTE, pal.data(), (int)pal.size(), rows.data());
}

bool writeRgbPng(const std::string &path, const Canvas &c) {
    PngFile pf;
    if (!pf.open(path)) {
        return false;
    }
    std::vector<png_bytep> rows(c.h);
    for (int y = 0; y < c.h; y++) {
        // Passes each Rgb row to libpng as raw bytes, which holds only while Rgb is three packed
        // bytes in r, g, b order.
        rows[y] = (png_bytep)const_cast<Rgb *>(&c.px[(size_t)y * c.w]);
    }
    return writeRows(pf, c.w, c.h, PNG_COLOR_TYPE_RGB, nullptr, 0, rows.data());
}

// jpeg_std_error's handler ends the program on a libjpeg error, so false comes back only when the
// file cannot be opened.
bool writeJpeg(const std::string &path, const Canvas &c, int quality) {
    makeParentDirs(path);
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, fp);
    cinfo.image_width = c.w;
    cinfo.image_height = c.h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)const_cast<Rgb *>(&c.px[(size_t)cinfo.next_scanline * c.w]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(fp);
    return true;
}

namespace {

// The picture's own colours, sorted, and each pixel's index among them, when
// it has at most 256; false otherwise.
bool exactPalette(const Canvas &c, std::vector<Rgb> &pal, std::vector<uint8_t> &idx) {
    // Colours are packed as r << 16 | g << 8 | b; the scan stops as soon as a 257th colour
    // appears.
    std::set<uint32_t> seen;
    for (const Rgb &p : c.px) {
        seen.insert((uint32_t)p.r << 16 | p.g << 8 | p.b);
        if (seen.size() > 256) {
            return false;
        }
    }
    std::vector<uint32_t> keys(seen.begin(), seen.end());
    pal.clear();
    for (uint32_t k : keys) {
        pal.push_back(Rgb{(uint8_t)(k >> 16), (uint8_t)(k >> 8), (uint8_t)k});
    }
    idx.resize(c.px.size());
    for (size_t i = 0; i < c.px.size(); i++) {
        uint32_t k = (uint32_t)c.px[i].r << 16 | c.px[i].g << 8 | c.px[i].b;
        // The set keeps keys ascending, so a binary search finds each pixel's exact index: a black
        // and white picture gets black 0 and white 1.
        idx[i] = (uint8_t)(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
    }
    return true;
}

// Exact palette when the picture has at most 256 colours, else a 3-3-2 cube.
std::vector<Rgb> gifPalette(const Canvas &c, std::vector<uint8_t> &idx) {
    std::vector<Rgb> pal;
    if (exactPalette(c, pal, idx)) {
        return pal;
    }
    // Entry i takes red from its top 3 bits, green from the next 3 and blue from the low 2, each
    // spread over 0..255, so entry 255 is white.
    for (int i = 0; i < 256; i++) {
        pal.push_back(Rgb{(uint8_t)((i >> 5) * 255 / 7), (uint8_t)(((i >> 2) & 7) * 255 / 7),
                          (uint8_t)((i & 3) * 255 / 3)});
    }
    idx.resize(c.px.size());
    for (size_t i = 0; i < c.px.size(); i++) {
        // Each pixel keeps the top bits of its channels: (200, 100, 50) gives 6 << 5 | 3 << 2 | 0
        // = 204, shown as (218, 109, 0).
        idx[i] = (uint8_t)((c.px[i].r >> 5) << 5 | (c.px[i].g >> 5) << 2 | (c.px[i].b >> 6));
    }
    return pal;
}

} // namespace

// Pixel art of a few colours goes out as a palette picture: a tenth of the
// bytes, and the game decodes and converts it several times faster.
bool writePicturePng(const std::string &path, const Canvas &c) {
    // Falls back to RGB when the picture has more than 256 colours.
    std::vector<Rgb> pal;
    std::vector<uint8_t> idx;
    if (exactPalette(c, pal, idx)) {
        return writeIndexedPng(path, c.w, c.h, idx, pal);
    }
    return writeRgbPng(path, c);
}

bool writeGif(const std::string &path, const Canvas &c) {
    makeParentDirs(path);
    std::vector<uint8_t> idx;
    std::vector<Rgb> pal = gifPalette(c, idx);
    // GIF colour tables come in powers of two, so a table is padded with black: 5 colours become
    // 8.
    while (pal.size() < 256 && (pal.size() & (pal.size() - 1)) != 0) {
        pal.push_back(Rgb());
    }
    // A one-colour picture gets a black second entry.
    if (pal.size() < 2) {
        pal.push_back(Rgb());
    }
    int err = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &err);
    if (gif == nullptr) {
        fprintf(stderr, "%s: cannot write GIF (%d)\n", path.c_str(), err);
        return false;
    }
    ColorMapObject *map = GifMakeMapObject((int)pal.size(), nullptr);
    for (size_t i = 0; i < pal.size(); i++) {
        map->Colors[i].Red = pal[i].r;
        map->Colors[i].Green = pal[i].g;
        map->Colors[i].Blue = pal[i].b;
    }
    // Screen and image both cover the whole canvas at (0, 0), with the table as the global colour
    // map and no local map.
    bool ok = EGifPutScreenDesc(gif, c.w, c.h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, c.w, c.h, false, nullptr) == GIF_OK;
    // Writes rows top to bottom and stops at the first failed row.
    for (int y = 0; ok && y < c.h; y++) {
        ok = EGifPutLine(gif, &idx[(size_t)y * c.w], c.w) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The file is closed even after a failure, and a failed close also marks the write as failed.
    if (EGifCloseFile(gif, &err) != GIF_OK) {
        ok = false;
    }
    if (!ok) {
        fprintf(stderr, "%s: GIF writing failed\n", path.c_str());
    }
    return ok;
}
