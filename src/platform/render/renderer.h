// The software renderer's state and its core routines, shared by the image,
// drawing, mask, filter and font files of the platform layer (and by tests
// that read pixels back). The public operations are in graphics.h.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/render/surface.h"

// The record behind an image handle.
struct ImageRecord : PlatformHandleRecord {
  // Moves PlatformImageChangeCount: a handle that goes stops being what a
  // size read earlier said.
  ~ImageRecord() override;
  SurfaceView view;
  bool derived = false;
  // A blank image keeps its store's pixels unmade (the store has its size
  // but no pixels) until FindImage first gives the record out, and then
  // fills them with `blankFill`: images made ahead of need (the screen-sized
  // images a transition draws from) cost neither the fill nor the pages.
  bool pixelsPending = false;
  uint32_t blankFill = 0;
  std::string Dump() const override;
};

struct SoftImageRecord : PlatformHandleRecord {
  std::shared_ptr<PixelStore> store;
};

struct MaskRecord : PlatformHandleRecord {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
};

struct RendererState {
  std::shared_ptr<PixelStore> backBuffer;
  int32_t target = -2;  // kPlatformBackBuffer or an image handle
  int32_t blendMode = 0;
  int32_t blendParam = 255;
  int32_t brightR = 255, brightG = 255, brightB = 255;
  int32_t filter = 0;
  // Mask screen: one byte per back-buffer pixel; empty = none.
  std::vector<uint8_t> mask;
  int32_t maskWidth = 0, maskHeight = 0;
  bool maskEnabled = false;
  std::string lastImageError;
  int32_t frameCount = 0;
};

RendererState& Renderer();
// Registers the image, soft-image and mask handle kinds (once).
void RegisterGraphicsHandleKinds();
// The back buffer, made at 640 x 480 when no screen mode was set yet.
std::shared_ptr<PixelStore> BackBuffer();

// The image behind a handle (null when there is none), its pixels made.
ImageRecord* FindImage(int32_t handle);
// The current draw target as a view; invalid when it has gone.
SurfaceView CurrentTargetView(bool* isBackBuffer = nullptr);
// The size of the current draw target's view, without taking a share of
// its pixels; false when that is not known cheaply (no back buffer made
// yet, or the target image has gone).
bool CurrentTargetSize(int32_t* width, int32_t* height);
int32_t AddImage(std::shared_ptr<PixelStore> store, bool derived = false, int32_t x = 0, int32_t y = 0,
                 int32_t width = -1, int32_t height = -1);

// ---------------------------------------------------------------------------
// Core drawing

// dest = origin + u * axisU + v * axisV for a source point (u, v).
struct AffineMap {
  double ox = 0, oy = 0;
  double ux = 1, uy = 0;
  double vx = 0, vy = 1;
};

// Draws the source view through the map, covering the pixels whose centres
// lie inside the polygon (dest coordinates, convex, either orientation).
// Uses the current blend mode, brightness, filter and mask.
void DrawTexturedPolygon(const SurfaceView& source, const AffineMap& map, const double* px, const double* py,
                         int32_t corners, bool transparent);
// Draws the whole source view as the parallelogram that the map makes of it.
void DrawTexturedImage(const SurfaceView& source, const AffineMap& map, bool transparent);
// The renderer settings a textured draw reads.
struct TexturedDrawState {
  int32_t blendMode = 0;
  int32_t blendParam = 255;
  int32_t brightR = 255, brightG = 255, brightB = 255;
  int32_t filter = 0;
  bool maskEnabled = false;
};
TexturedDrawState CurrentDrawState();
// One draw of DrawTexturedImages: DrawTexturedImage's arguments with the
// settings to draw it with.
struct TexturedDraw {
  SurfaceView source;
  AffineMap map;
  bool transparent = true;
  TexturedDrawState state;
};
// DrawTexturedImage of each draw in order onto the current target, each with
// its own settings. The target's rows are cut into bands drawn at the same
// time, each band running every draw clipped to its rows, so the bytes are
// those of the draws one by one.
void DrawTexturedImages(const TexturedDraw* draws, int32_t count);
// The number of bands of DrawTexturedImages; 0 (the default) chooses from
// the processor count and the batch size.
void SetTexturedBatchBands(int32_t bands);
// Unscaled copy of (srcX, srcY, w, h) of the source to (x, y), nearest.
void DrawImageDirect(const SurfaceView& source, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width,
                     int32_t height, bool transparent, bool mirror);
// One unscaled whole-image draw of DrawImagesDirect.
struct DirectDraw {
  const SurfaceView* source = nullptr;
  int32_t x = 0;
  int32_t y = 0;
};
// DrawImageDirect of each whole source at its position, in order, with the
// target and the blend set-up looked up once.
void DrawImagesDirect(const DirectDraw* draws, int32_t count, bool transparent);
// A solid colour polygon (colour code RGB, alpha 255 before blending).
void FillPolygon(uint32_t color, const double* px, const double* py, int32_t corners);
void FillRect(uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Coverage drawing for text through an affine map (scaled or rotated text),
// bilinear: `coverage` is width x height bytes 0..255 that weigh the
// colour's alpha. Unmapped text draws through CoverageDraw.
void DrawCoverageMapped(uint32_t color, const uint8_t* coverage, int32_t width, int32_t height, const AffineMap& map);
