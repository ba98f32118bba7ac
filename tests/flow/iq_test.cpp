// The IQ panel and its daily tasks on the real main scene.
#include <gtest/gtest.h>
