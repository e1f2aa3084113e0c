// The picture image cache: each image that pictures show, loaded once per
// file name and division counts, with the cells cut from it; one entry per
// cached image. The cache owns every handle in its entries; an entry of one
// of the two screen captures holds a view of the capture's image, which the
// system state owns.
//
// Pictures that stop showing a file leave its name in
// gPictureImageReleased (with their number in gPictureImageOwner); the
// frame update then deletes the images that no picture shows any more.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/owned_handle.h"

struct PictureImageEntry {
  std::string name;
  OwnedHandle handle;  // the whole image
  // The division counts asked for (the key with the name) and the cells cut.
  int32_t divX = 0;
  int32_t divY = 0;
  OwnedHandleList cells;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t movieFlags = 0;  // bit 0 movie, bit 1 looping movie
};
extern std::vector<PictureImageEntry> gPictureImages;

extern std::map<std::string, int32_t> gPictureImageReleased;
extern std::map<std::string, int32_t> gPictureImageOwner;

// Opens a file under the data folder and makes an image (a movie for the
// movie names) of it: -2 when the file cannot be opened, -1 when it is not
// an image.
int32_t LoadPictureImageFile(const std::string& path);
// Cuts `image` into divX x divY cells of cw x ch, row by row.
std::vector<int32_t> CutPictureCells(int32_t image, int32_t divX, int32_t divY, int32_t cw, int32_t ch);
// Reports a picture file error (a catalogue key with one %s) under the
// picture-display heading.
void ReportPictureLoad(const char* key, const std::string& path);

// The number of cached images.
size_t PictureImageCount();
// Deletes every cached whole image and cell and empties the cache; the two
// maps stay.
void ClearPictureImageCache();

// Once per frame: deletes the images of released names that no picture in
// gPictures shows; then empties both maps.
void ReleaseOrphanPictureImages();
// After the graphics were lost (mode 0: pixels reloaded in place) or the
// window changed (mode 1: images and cells made again, pictures given them).
void ReloadPictureImages(int32_t mode);
// Drops every cached image of one name (ASCII case ignored) and reloads the
// pictures that show it; serves the two screen captures. Always true.
bool ReloadPictureImageFile(std::string name);
