/*
 * Feeds hand-made display facts to ChooseRenderer and checks whether it picks software drawing or
 * OpenGL, so the machine the test runs on plays no part. X11 builds the common starting point,
 * each case changes one or two facts, and a table pairs them with the expected pick. A second test
 * checks that the reason text names the fact that decided.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/sdl/RendererChoice.h"

namespace {

using engine::sdl::ChooseRenderer;
using engine::sdl::DisplayFacts;

// serverRead is set, so an empty set means a server that was read and offered none of the listed
// extensions. The unread case differs from the virtual server in this flag alone.
DisplayFacts X11(std::set<std::string> extensions) {
    DisplayFacts f;
    f.videoDriver = "x11";
    f.serverRead = true;
    f.extensions = std::move(extensions);
    return f;
}

TEST(RendererChoice, SoftwareOnlyWhereOpenGlWouldDrawOnTheCpu) {
    struct Case {
        const char* what;
        DisplayFacts facts;
        bool software;
    };
    DisplayFacts forcedGl = X11({}), forcedSoftware = X11({"DRI3"}), alwaysSoftware = X11({"DRI3"}),
                 alwaysSoftwareOff = X11({"DRI3"}), unread = X11({}), wayland;
    forcedGl.renderDriver = "opengl";
    forcedSoftware.renderDriver = "software";
    alwaysSoftware.alwaysSoftware = "1";
    alwaysSoftwareOff.alwaysSoftware = "0";
    // Copied after "1" was set, so DRI3 stays in the facts and the variable's new value alone
    // decides these rows.
    DisplayFacts alwaysSoftwareYes = alwaysSoftware, alwaysSoftwareOther = alwaysSoftware;
    alwaysSoftwareYes.alwaysSoftware = "Yes";
    alwaysSoftwareOther.alwaysSoftware = "sometimes";
    unread.serverRead = false;
    wayland.videoDriver = "wayland";
    const Case cases[] = {
        {"virtual X server (Xvfb): GLX only", X11({}), true},
        {"DRI3 (a GPU through Mesa)", X11({"DRI3"}), false},
        {"DRI2 only (older X drivers)", X11({"DRI2"}), false},
        {"NVIDIA's own GLX", X11({"NV-GLX"}), false},
        {"the user's SDL_RENDER_DRIVER wins over the display", forcedGl, false},
        {"SDL_RENDER_DRIVER=software wins over DRI3", forcedSoftware, true},
        {"LIBGL_ALWAYS_SOFTWARE with DRI3", alwaysSoftware, true},
        {"LIBGL_ALWAYS_SOFTWARE=0 is off", alwaysSoftwareOff, false},
        {"LIBGL_ALWAYS_SOFTWARE=Yes is on", alwaysSoftwareYes, true},
        {"LIBGL_ALWAYS_SOFTWARE=sometimes is off, as for Mesa", alwaysSoftwareOther, false},
        {"extensions unread: OpenGL as before", unread, false},
        {"Wayland: SDL has no framebuffer of its own there", wayland, false},
    };
    for (const Case& c : cases) {
        auto choice = ChooseRenderer(c.facts);
        EXPECT_EQ(choice.software, c.software) << c.what << ": " << choice.reason;
        EXPECT_FALSE(choice.reason.empty()) << c.what;
    }
}

TEST(RendererChoice, ReasonNamesWhatDecided) {
    DisplayFacts f = X11({"DRI2"});
    EXPECT_NE(ChooseRenderer(f).reason.find("DRI2"), std::string::npos);
    // DRI2 is still among the extensions, so the reason has to move to the user's setting, which
    // outranks it.
    f.renderDriver = "opengles2";
    EXPECT_NE(ChooseRenderer(f).reason.find("SDL_RENDER_DRIVER is opengles2"), std::string::npos);
}

}  // namespace
