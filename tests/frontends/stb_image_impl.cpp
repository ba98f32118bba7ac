// stb_image's implementation, for the suites that read screenshots and panel pictures back.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
