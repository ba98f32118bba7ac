// Multisampling by the renderer: software rasterisers get none, GPUs four, a choice wins.
#include <gtest/gtest.h>

#include <string>

#include "frontends/render/multisampling.h"

namespace tb {
namespace {

// The match ignores case and looks for a name anywhere in the string. The word LLVM alone must not
// count, because the Radeon driver's string mentions it too while running on a real GPU.
TEST(MultisamplingTest, SoftwareRasterisersAreToldByTheirRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), "
         "SwiftShader driver)",
         true},
        {"Google SwiftShader", true},
        {"Apple Software Renderer", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)", false},
        {"Apple M1", false},
        {"", false},  // nothing to go by: a GPU is the likelier
    };
    for (const Case& c : cases) {
        EXPECT_EQ(softwareRasteriser(c.renderer), c.software) << c.renderer;
        // Without a second argument the renderer decides: 0 samples for software, the hardware
        // count otherwise.
        EXPECT_EQ(multisampleSamples(c.renderer), c.software ? 0 : kHardwareMsaaSamples)
            << c.renderer;
    }
}

// A choice of 0 is a real choice that turns multisampling off on a GPU, so "no choice" needs a
// different value, the -1 that the parser below returns.
TEST(MultisamplingTest, AChoiceWinsOverTheRenderer) {
    EXPECT_EQ(multisampleSamples("llvmpipe (LLVM 15.0.6, 256 bits)", 4), 4);
    EXPECT_EQ(multisampleSamples("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 0), 0);
    EXPECT_EQ(multisampleSamples("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 8), 8);
}

// Spaces around the number are allowed, but anything else left over makes the text invalid. Bad
// text gives -1, the same as "auto". A count of 64 is cut to 16, while 99999999 is refused and not
// cut.
TEST(MultisamplingTest, TheSettingIsACountOrAuto) {
    struct Case {
        const char* text;
        int samples;
    };
    const Case cases[] = {
        {"0", 0}, {"4", 4},   {" 8 ", 8}, {"16", 16}, {"64", 16},       {"auto", -1},
        {"", -1}, {"-1", -1}, {"4x", -1}, {"x", -1},  {"99999999", -1}, {"2.5", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parseMsaaChoice(c.text), c.samples) << c.text;
}

}  // namespace
}  // namespace tb
