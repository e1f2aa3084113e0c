// Images, draw targets, drawing, masks, filters and image files of the
// platform layer. Everything draws through one software renderer over RGBA
// pixels (surface.h states its conventions), shared by both back ends.
//
// Conventions the callers rely on:
// - Image handles come from the handle table (kind kPlatformImageKind); 0 is
//   never an image handle and -1 means none or failure. Operations that take a
//   handle give -1 (or draw nothing) for a handle that is not a live image.
// - The draw target kPlatformBackBuffer (-2) is the screen being drawn; other
//   targets are images made with PlatformMakeDrawTarget or PlatformMakeImage.
// - Colours are colour codes from PlatformGetColorCode.
// - Blend modes (PlatformSetBlendMode), with a = source alpha x parameter / 255
//   and the source colour first multiplied by the draw brightness / 255:
//     0 none: the source replaces the target (a transparent-flagged draw
//       still lets the source's alpha through, so cut-outs stay cut out);
//     1 alpha: target + (source - target) x a / 255;
//     2 additive: target + source x a / 255, at most 255;
//     3 subtractive: target - source x a / 255, at least 0;
//     4 multiplicative: target x source / 255, weighted by the parameter;
//    10 alpha blending of the inverted source colour (255 - source);
//    11 multiplicative weighted by a.
//   Any other mode draws as mode 0. Alpha targets combine alpha as "over".
// - Draw filter (PlatformSetDrawFilter): 0 nearest neighbour, 1 and 2
//   bilinear. It applies to stretched, rotated, quad and tiled draws.
// - The mask screen is one byte per back-buffer pixel: 0 hides the drawing,
//   255 shows it fully, values between weigh the drawing's alpha. A mask image
//   file becomes bytes by the grey level of each pixel (times its alpha).
//   Masking applies to drawing on the back buffer while it is enabled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kPlatformImageKind = 2;
constexpr int32_t kPlatformSoftImageKind = 3;
constexpr int32_t kPlatformMaskKind = 4;
constexpr int32_t kPlatformBackBuffer = -2;

// ---------------------------------------------------------------------------
// Screen

// Sets the size of the back buffer (and the window's drawing area).
int32_t PlatformSetScreenMode(int32_t width, int32_t height, int32_t colorBits = 32, int32_t refreshRate = 60);
void PlatformGetScreenSize(int32_t* width, int32_t* height);
// Shows the back buffer (window back end) or keeps it as the last frame.
int32_t PlatformFlipScreen();
// Clears the back buffer to black.
int32_t PlatformClearDrawTargetAll();

// ---------------------------------------------------------------------------
// Images

// An image decoded from file bytes (PNG, JPEG, BMP, TIFF, told apart by their
// signature). `alphaData`, when given, is a second file whose grey level
// becomes the alpha channel. `reverseFlag` mirrors the image left to right.
int32_t PlatformCreateImageFromMemory(const void* data, int64_t size, const void* alphaData = nullptr,
                                      int64_t alphaSize = 0, int32_t textureFlag = 1, int32_t reverseFlag = 0);
// Renews the pixels of an existing image in place (its handle and the images
// derived from it stay); 0 on success, -1 on failure (the image is unchanged).
int32_t PlatformReloadImageFromMemory(const void* data, int64_t size, int32_t image, const void* alphaData = nullptr,
                                      int64_t alphaSize = 0, int32_t textureFlag = 1, int32_t reverseFlag = 0);
// The same from a file (UTF-8 path) read through the data-file layer.
int32_t PlatformLoadImage(std::string_view pathUtf8, int32_t reverseFlag = 0);
int32_t PlatformReloadImage(std::string_view pathUtf8, int32_t image, int32_t reverseFlag = 0);
// The last reason an image could not be made (for messages and logs).
std::string PlatformLastImageError();

// A blank image: transparent black with an alpha channel, opaque black without.
int32_t PlatformMakeImage(int32_t width, int32_t height, int32_t withAlpha = 0);
// An image that can also be a draw target.
int32_t PlatformMakeDrawTarget(int32_t width, int32_t height, int32_t withAlpha = 0);
// A view of the rectangle (x, y, width, height) of `source` that shares its
// pixels; -1 when the rectangle does not lie inside the source.
int32_t PlatformDeriveImage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t source);
// 0 and the size; -1 for a bad handle (the outputs are then 0).
int32_t PlatformGetImageSize(int32_t image, int32_t* width, int32_t* height);
// A count that moves whenever an image is released or takes a new size: a
// size read for a live handle holds while the count stays the same.
uint64_t PlatformImageChangeCount();
// Releases a handle of any kind: 0, or -1 when it is not live.
int32_t PlatformDeleteHandle(int32_t handle, int32_t keepLog = 0);
// Releases every image (draw targets too); the draw target goes back to the
// back buffer. Returns 0.
int32_t PlatformDeleteAllImages(int32_t keepLog = 0);
int32_t PlatformGetImageHandleCount();

// Reads one pixel of an image (for tests and tools); 0 when outside.
uint32_t PlatformGetImagePixel(int32_t image, int32_t x, int32_t y);

// Soft images: pixels in ordinary memory that survive a graphics reload.
int32_t PlatformMakeSoftImage(int32_t width, int32_t height);
// Copies the rectangle of the current draw target into the soft image at (0, 0).
int32_t PlatformCaptureScreenToSoftImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t softImage);
int32_t PlatformCreateImageFromSoftImage(int32_t softImage);
int32_t PlatformDeleteAllSoftImages();

// ---------------------------------------------------------------------------
// Draw settings and targets

int32_t PlatformSetDrawTarget(int32_t target);
int32_t PlatformGetDrawTarget();
// The current draw target's size; false when there is none (no back buffer
// made yet, or the target image has gone).
bool PlatformGetDrawTargetSize(int32_t* width, int32_t* height);
// Clears the current draw target (or the rectangle x1, y1, x2, y2 when a
// four-int array is given) to transparent black, opaque black without alpha.
int32_t PlatformClearDrawTarget(const int32_t* rect = nullptr);
int32_t PlatformSetBlendMode(int32_t mode, int32_t parameter);
void PlatformGetBlendMode(int32_t* mode, int32_t* parameter);
// Each channel is limited to 0..255.
int32_t PlatformSetDrawBrightness(int32_t red, int32_t green, int32_t blue);
// Blend mode 0 at 255 and brightness 255, 255, 255 (what a draw puts back).
void PlatformResetBlendAndBrightness();
int32_t PlatformSetDrawFilter(int32_t mode);
int32_t PlatformGetDrawFilter();
uint32_t PlatformGetColorCode(int32_t red, int32_t green, int32_t blue);

// ---------------------------------------------------------------------------
// Drawing on the current target. `transparent` non-zero lets the image's
// alpha channel through; zero draws the image opaque.

int32_t PlatformDrawImage(int32_t x, int32_t y, int32_t image, int32_t transparent);
// PlatformDrawImage of each entry in order, for many small images at once
// (map tiles): the same pixels, with the draw target and blend state looked
// up once. Entries whose handle is not a live image draw nothing.
struct PlatformImageDraw {
  int32_t x = 0;
  int32_t y = 0;
  int32_t image = -1;
};
void PlatformDrawImages(const PlatformImageDraw* draws, size_t count, int32_t transparent);
int32_t PlatformDrawImagePart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                              int32_t image, int32_t transparent, int32_t reverseX = 0);
// The whole image into (x1, y1)-(x2, y2); x2 < x1 or y2 < y1 mirrors it.
int32_t PlatformDrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t image, int32_t transparent);
int32_t PlatformDrawImageStretchedF(float x1, float y1, float x2, float y2, int32_t image, int32_t transparent);
// The image's point (centreX, centreY) lands on (x, y); scaled, then turned
// by `angle` radians clockwise (y points down).
int32_t PlatformDrawImageRotated(int32_t x, int32_t y, int32_t centreX, int32_t centreY, double scaleX, double scaleY,
                                 double angle, int32_t image, int32_t transparent, int32_t reverseX = 0,
                                 int32_t reverseY = 0);
int32_t PlatformDrawImageRotatedFast(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     float angle, int32_t image, int32_t transparent, int32_t reverseX = 0,
                                     int32_t reverseY = 0);
// Turns about the image's own centre, one scale for both axes.
int32_t PlatformDrawImageRotatedF(float x, float y, double scale, double angle, int32_t image, int32_t transparent,
                                  int32_t reverseX = 0, int32_t reverseY = 0);
// A turned draw held to be drawn later by PlatformDrawImagesRotated, with
// the draw target and settings it was held under.
struct PlatformRotatedDraw {
  double x = 0, y = 0, centreX = 0, centreY = 0, scaleX = 1, scaleY = 1, angle = 0;
  bool imageCentre = false;  // turned about the image's own centre (centreX, centreY unused)
  int32_t image = -1, transparent = 1, reverseX = 0, reverseY = 0;
  int32_t target = -2, blendMode = 0, blendParam = 255, brightR = 255, brightG = 255, brightB = 255, filter = 0;
  int32_t maskEnabled = 0;
};
// PlatformDrawImageRotatedFast's and PlatformDrawImageRotatedF's arguments,
// held with the current target and settings.
PlatformRotatedDraw PlatformHoldImageRotatedFast(float x, float y, float centreX, float centreY, float scaleX,
                                                 float scaleY, float angle, int32_t image, int32_t transparent,
                                                 int32_t reverseX = 0, int32_t reverseY = 0);
PlatformRotatedDraw PlatformHoldImageRotatedF(float x, float y, double scale, double angle, int32_t image,
                                              int32_t transparent, int32_t reverseX = 0, int32_t reverseY = 0);
// True when PlatformDrawImageRotatedFast (or PlatformDrawImageRotatedF) with
// these arguments, on the current target, would draw nothing: the image lies
// wholly outside the target, whatever the angle and mirroring, or the handle
// draws nothing. The draw calls make the same test first.
bool PlatformRotatedFastMissesTarget(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     int32_t image);
bool PlatformRotatedFMissesTarget(float x, float y, double scale, int32_t image);
// Draws held draws in order, giving the bytes of the lone calls made at the
// times they were held (the images must be as they were then); several
// threads share the rows of the target. The current settings are unchanged.
void PlatformDrawImagesRotated(const PlatformRotatedDraw* draws, size_t count);
// Corners top left, top right, bottom right, bottom left; drawn as two
// triangles (top-left, top-right, bottom-right and top-left, bottom-right,
// bottom-left), each mapped affinely.
int32_t PlatformDrawImageQuadF(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                               int32_t image, int32_t transparent);
// A rectangle of an image, drawn by the overloads below as the image
// PlatformDeriveImage(x, y, width, height, image) would be drawn, without
// making a handle for it (a cut picture draws one every frame). Where the
// derived image would be -1 they draw nothing and return -1.
struct PlatformImagePart {
  int32_t image = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
int32_t PlatformDrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PlatformImagePart& part,
                                   int32_t transparent);
int32_t PlatformDrawImageRotatedFast(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     float angle, const PlatformImagePart& part, int32_t transparent,
                                     int32_t reverseX = 0, int32_t reverseY = 0);
int32_t PlatformDrawImageRotatedF(float x, float y, double scale, double angle, const PlatformImagePart& part,
                                  int32_t transparent, int32_t reverseX = 0, int32_t reverseY = 0);
bool PlatformRotatedFastMissesTarget(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     const PlatformImagePart& part);
bool PlatformRotatedFMissesTarget(float x, float y, double scale, const PlatformImagePart& part);
int32_t PlatformDrawImageQuadF(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                               const PlatformImagePart& part, int32_t transparent);
// Fills (x1, y1)-(x2, y2) with the image repeated at `scale`, the repetition
// starting `originX`, `originY` unscaled pixels into the image and turned by
// `angle` radians about the rectangle's centre.
int32_t PlatformDrawImageTiled(float x1, float y1, float x2, float y2, float originX, float originY, double scale,
                               double angle, int32_t image, int32_t transparent);

int32_t PlatformDrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t fill);
int32_t PlatformDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t thickness = 1);
int32_t PlatformDrawOval(int32_t x, int32_t y, int32_t radiusX, int32_t radiusY, uint32_t color, int32_t fill,
                         int32_t lineThickness = 1);
int32_t PlatformDrawTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t color,
                             int32_t fill);

// Copies the rectangle (x1, y1)-(x2, y2) of the current draw target into the
// image at (0, 0); 0 or -1.
int32_t PlatformCaptureScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t image);

// ---------------------------------------------------------------------------
// Transitions: a rule image's grey levels say which pixels of a drawn image
// vanish first (dark first). `border` 0 shows the image whole, 255 hides it;
// `borderRange` is the width of the soft edge in grey levels.

int32_t PlatformLoadBlendImage(std::string_view pathUtf8);
int32_t PlatformDrawTransitionImage(int32_t x, int32_t y, int32_t image, int32_t blendImage, int32_t border,
                                    int32_t borderRange);

// ---------------------------------------------------------------------------
// Image filters, applied in place. Types: 1 Gaussian blur (width 8, 16 or
// 32, strength in hundredths of the sigma); 5 hue/saturation/brightness (p1
// 0 relative or 1 absolute hue, p2 hue in degrees, p3 saturation and p4
// brightness as -255..255 offsets, 0 = unchanged); 6 invert; 7 levels (input
// minimum, input maximum, gamma x 100, output minimum, output maximum).

int32_t PlatformFilterImage(int32_t image, int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0,
                            int32_t p5 = 0);

// ---------------------------------------------------------------------------
// Mask screen (see the header comment for what its bytes mean).

int32_t PlatformCreateMaskScreen();
int32_t PlatformDeleteMaskScreen();
// 0 fills with 0 bytes (nothing shows), any other value with 0xFF bytes.
int32_t PlatformFillMaskScreen(int32_t flag);
int32_t PlatformSetMaskEnabled(int32_t enabled);
int32_t PlatformLoadMask(std::string_view pathUtf8);
int32_t PlatformGetMaskSize(int32_t mask, int32_t* width, int32_t* height);
// Mode 0 ANDs the mask's bytes into the screen, 1 ORs them; other modes do
// nothing. Outside the mask rectangle the screen is unchanged.
int32_t PlatformDrawMask(int32_t x, int32_t y, int32_t mask, int32_t mode);
int32_t PlatformDeleteAllMasks();
// Reads one byte of the mask screen (-1 without one or outside).
int32_t PlatformGetMaskScreenByte(int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// Image files

// Writes the image as PNG (compression 0..9); 0 or -1.
int32_t PlatformSaveImagePng(int32_t image, std::string_view pathUtf8, int32_t compressionLevel = 6);
// The image as the bytes of a PNG file (compression 0..9); 0 or -1.
int32_t PlatformEncodeImagePng(int32_t image, std::vector<uint8_t>& bytes, int32_t compressionLevel = 6);
// Writes the rectangle of the back buffer as JPEG (quality 1..100,
// `sampling2x1` non-zero for 2 x 1 chroma subsampling); 0 or -1.
int32_t PlatformSaveScreenJpeg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::string_view pathUtf8,
                               int32_t quality, int32_t sampling2x1);
