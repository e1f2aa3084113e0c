// What the picture list tells the text side: the text of a string picture
// or the file name of an image picture, by picture number.
#pragma once

#include <cstdint>
#include <string>

// "<<NotFound>>" when no picture has the number.
std::string GetPictureName(int32_t number);
