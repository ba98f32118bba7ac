// stb_image's implementation, for reading the panel pictures back.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
