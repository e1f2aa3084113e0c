/*
 * Produces test pictures and encodes them into PNG, JPEG, BMP and TIFF file bytes held in memory.
 * MakeTestPicture fills a PixelStore with channel values derived from each pixel's coordinates.
 * Every writer reads pixels through At or the pixels array, using the PixelR/G/B/A accessors. PNG
 * goes through libpng with a callback that appends to a vector, colour JPEG through EncodeJpeg,
 * and grey JPEG through libjpeg with a memory destination. BMP is assembled byte by byte, and TIFF
 * is written by libtiff to a temporary file that is read back and removed.
 */
#include "support/writers/image_files.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/images/image_codec.h"

PixelStore MakeTestPicture(int32_t width, int32_t height, bool withAlpha) {
  PixelStore p(width, height, true);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // At x = 1, y = 1 the channels are R 48, G 76, B 116 and alpha 125. Without alpha, every
      // pixel is opaque (255).
      uint32_t a = withAlpha ? static_cast<uint32_t>((x * 85 + y * 40) % 256) : 255;
      p.Row(y)[x] = PackPixel((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * 113 + y * 3) & 0xFF, a);
    }
  return p;
}

namespace {

// This is the libpng write callback. The io pointer is the output vector registered with
// png_set_write_fn, and every chunk libpng emits is appended to it.
void PngWriteToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Output goes to memory, so a flush has nothing to do.
void PngNoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> WritePngFile(const PixelStore& pic, int colorType, int bitDepth, bool interlaced) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by a longjmp back to this point. Both structs are then freed and an
  // empty vector is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWriteToVector, PngNoFlush);
  png_set_IHDR(png, info, pic.width, pic.height, bitDepth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::map<uint32_t, int> index;
  // A palette image gets one entry per distinct pixel value, in first-seen order, with each alpha
  // in tRNS. The index map is reused below to turn pixels into palette indexes.
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette;
    std::vector<png_byte> trans;
    for (uint32_t p : pic.pixels) {
      if (index.count(p)) continue;
      index[p] = static_cast<int>(palette.size());
      palette.push_back(
          {static_cast<png_byte>(PixelR(p)), static_cast<png_byte>(PixelG(p)), static_cast<png_byte>(PixelB(p))});
      trans.push_back(static_cast<png_byte>(PixelA(p)));
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
  }
  png_write_info(png, info);
  // Channel counts follow the PNG colour type numbers: types 0 (grey) and 3 (palette) have 1, type
  // 4 (grey-alpha) has 2, type 2 (RGB) has 3, and any other type has 4.
  const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
  const int bytesPerSample = bitDepth == 16 ? 2 : 1;
  std::vector<std::vector<uint8_t>> rows(pic.height);
  for (int32_t y = 0; y < pic.height; ++y) {
    std::vector<uint8_t>& row = rows[y];
    // Rows are zero-filled because sub-byte samples are OR-ed into them below.
    row.assign(static_cast<size_t>(pic.width) * channels * bytesPerSample + 8, 0);
    for (int32_t x = 0; x < pic.width; ++x) {
      uint32_t p = pic.At(x, y);
      uint32_t samples[4];
      int n = 0;
      switch (colorType) {
        // Grey and grey-alpha images take their level from the red channel only.
        case 0: samples[n++] = PixelR(p); break;
        case 3: samples[n++] = static_cast<uint32_t>(index[p]); break;
        case 4:
          samples[n++] = PixelR(p);
          samples[n++] = PixelA(p);
          break;
        case 2:
          samples[n++] = PixelR(p);
          samples[n++] = PixelG(p);
          samples[n++] = PixelB(p);
          break;
        default:
          samples[n++] = PixelR(p);
          samples[n++] = PixelG(p);
          samples[n++] = PixelB(p);
          samples[n++] = PixelA(p);
      }
      for (int c = 0; c < n; ++c) {
        size_t i = static_cast<size_t>(x) * channels + c;
        if (bitDepth == 16) {
          // PNG stores 16-bit samples high byte first, so the 8-bit value becomes the significant
          // byte.
          row[i * 2] = static_cast<uint8_t>(samples[c]);
          row[i * 2 + 1] = static_cast<uint8_t>(samples[c] * 7);  // low byte: noise the reader drops
        } else if (bitDepth == 8) {
          row[i] = static_cast<uint8_t>(samples[c]);
        } else {
          // Grey levels keep their top bits; palette indexes go as they are.
          uint32_t v = colorType == 3 ? samples[c] : samples[c] >> (8 - bitDepth);
          // Samples are packed from the high bits down. With bitDepth 2, sample i = 5 starts at
          // bit 10, so it goes into byte 1 shifted left by 8 - 2 - 2 = 4.
          size_t bit = i * bitDepth;
          row[bit / 8] |= static_cast<uint8_t>(v << (8 - bitDepth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers(pic.height);
  for (int32_t y = 0; y < pic.height; ++y) pointers[y] = rows[y].data();
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> WriteJpegFile(const PixelStore& pic, int quality, bool grey) {
  // make_shared copies the picture, and the view covers the whole image.
  SurfaceView view{std::make_shared<PixelStore>(pic), 0, 0, pic.width, pic.height};
  if (!grey) {
    std::vector<uint8_t> out;
    EncodeJpeg(view, quality, false, out);
    return out;
  }
  // Grey JPEG uses libjpeg directly with one component, sampling only the red channel of each
  // pixel.
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer itself. After compression it is copied into a vector
  // and released with free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = pic.width;
  cinfo.image_height = pic.height;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(pic.width);
  // jpeg_write_scanlines advances next_scanline by one per row written, which ends the loop at
  // image_height.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int32_t x = 0; x < pic.width; ++x) row[x] = static_cast<uint8_t>(PixelR(pic.At(x, cinfo.next_scanline)));
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

namespace {

// Little-endian helpers: Put16 keeps the low 16 bits, and Put32 writes its low half first.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> WriteBmpFile(const PixelStore& pic, int bits, bool bottomUp) {
  std::map<uint32_t, int> index;
  std::vector<uint32_t> palette;
  // An 8-bit BMP gets a palette of distinct pixel values in first-seen order. The file always
  // reserves 256 entries, and unused ones are zero.
  if (bits == 8)
    for (uint32_t p : pic.pixels)
      if (!index.count(p)) {
        index[p] = static_cast<int>(palette.size());
        palette.push_back(p);
      }
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits give ((120 + 31) / 32) * 4 = 16
  // bytes.
  const uint32_t stride = ((pic.width * bits + 31) / 32) * 4;
  const uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette.
  const uint32_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> v;
  v.push_back('B');
  v.push_back('M');
  Put32(v, offset + stride * pic.height);
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(pic.width));
  // A negative height marks a top-down BMP. The row loop below writes rows in the matching order.
  Put32(v, static_cast<uint32_t>(bottomUp ? pic.height : -pic.height));
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(bits));
  Put32(v, 0);
  Put32(v, stride * pic.height);
  Put32(v, 2835);
  Put32(v, 2835);
  // The colours-used field is 256 for 8-bit files and 0 otherwise.
  Put32(v, bits == 8 ? 256 : 0);
  Put32(v, 0);
  if (bits == 8)
    for (int i = 0; i < 256; ++i) {
      uint32_t p = i < static_cast<int>(palette.size()) ? palette[i] : 0;
      // Each BMP palette entry is B, G, R and a zero byte, so palette alpha is dropped.
      v.push_back(static_cast<uint8_t>(PixelB(p)));
      v.push_back(static_cast<uint8_t>(PixelG(p)));
      v.push_back(static_cast<uint8_t>(PixelR(p)));
      v.push_back(0);
    }
  for (int32_t r = 0; r < pic.height; ++r) {
    int32_t y = bottomUp ? pic.height - 1 - r : r;
    size_t start = v.size();
    for (int32_t x = 0; x < pic.width; ++x) {
      uint32_t p = pic.At(x, y);
      if (bits == 8) {
        v.push_back(static_cast<uint8_t>(index[p]));
      } else {
        v.push_back(static_cast<uint8_t>(PixelB(p)));
        v.push_back(static_cast<uint8_t>(PixelG(p)));
        v.push_back(static_cast<uint8_t>(PixelR(p)));
        // A 32-bit row carries alpha as the fourth byte of each pixel; a 24-bit row drops it.
        if (bits == 32) v.push_back(static_cast<uint8_t>(PixelA(p)));
      }
    }
    while (v.size() - start < stride) v.push_back(0);
  }
  return v;
}

std::vector<uint8_t> WriteTiffFile(const PixelStore& pic, bool withAlpha) {
  // libtiff writes files; go through a temporary one.
  char name[] = "/tmp/varn-tiff-XXXXXX";
  // mkstemp creates the file and fills in the X's. The descriptor is closed at once because
  // TIFFOpen reopens the file by name.
  int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  TIFF* tif = TIFFOpen(name, "w");
  const int channels = withAlpha ? 4 : 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pic.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pic.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // With four rows per strip, LZW compresses each group of four rows as a separate strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
  if (withAlpha) {
    // Alpha is declared as unassociated, so colour values are stored without premultiplication.
    uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  std::vector<uint8_t> row(static_cast<size_t>(pic.width) * channels);
  for (int32_t y = 0; y < pic.height; ++y) {
    for (int32_t x = 0; x < pic.width; ++x) {
      uint32_t p = pic.At(x, y);
      row[x * channels] = static_cast<uint8_t>(PixelR(p));
      row[x * channels + 1] = static_cast<uint8_t>(PixelG(p));
      row[x * channels + 2] = static_cast<uint8_t>(PixelB(p));
      if (withAlpha) row[x * channels + 3] = static_cast<uint8_t>(PixelA(p));
    }
    // Scanlines are written in order from row 0, each as contiguous R, G, B (and A) bytes.
    TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(tif);
  // The file is read back only after TIFFClose has finished writing it, and is then removed.
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  return out;
}
