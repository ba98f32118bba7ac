// The home screen buttons and prompts on the real main scene.
#include <gtest/gtest.h>
