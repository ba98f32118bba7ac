// stb_image's implementation, for reading the screenshots back.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
