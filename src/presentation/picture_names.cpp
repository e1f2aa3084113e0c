#include "presentation/picture_names.h"

// The picture list is not part of the program yet: no picture has a number.
std::string GetPictureName(int32_t /*number*/) { return "<<NotFound>>"; }
