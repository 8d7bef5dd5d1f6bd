// harmorel_icons TOOLBAR_FOLDER APP_ICON: draws the program drawer's toolbar pictures and
// the desktop's application icon.
#include "canvas.h"
#include "icons.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace harmorel::icons;

// width and height are pixels, and the grid is the design units the draw function uses; Canvas
// scales one to the other.
struct Picture {
    const char* file; // in the toolbar folder; empty for the application icon
    int width, height;
    double gridWidth, gridHeight;
    void (*draw)(cairo_t*);
};

constexpr int kToolbarSize = 48;
constexpr int kTransportSize = 32;
constexpr int kAppIconSize = 128;

// The transport pictures are drawn on the 48-unit grid but saved at 32 pixels. The last entry has
// an empty name, so its path comes from the second argument.
constexpr Picture kPictures[] = {
    {"folder-sound.png", kToolbarSize, kToolbarSize, kIconGrid, kIconGrid, DrawFolderSound},
    {"document-save-as-3.png", kToolbarSize, kToolbarSize, kIconGrid, kIconGrid, DrawSaveMusic},
    {"document-save-as.png", kToolbarSize, kToolbarSize, kIconGrid, kIconGrid, DrawExport},
    {"media-playback-start-7.png", kTransportSize, kTransportSize, kIconGrid, kIconGrid, DrawPlay},
    {"media-playback-stop-7.png", kTransportSize, kTransportSize, kIconGrid, kIconGrid, DrawStop},
    {"media-record.png", kTransportSize, kTransportSize, kIconGrid, kIconGrid, DrawRecord},
    {"Harmorel.png", int(kBannerWidth), int(kBannerHeight), kBannerWidth, kBannerHeight,
     DrawBanner},
    {"", kAppIconSize, kAppIconSize, kEmblemGrid, kEmblemGrid, DrawEmblem},
};

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 means wrong usage, and 1 means a folder or file could not be made.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TOOLBAR_FOLDER APP_ICON\n", argv[0]);
        return 2;
    }
    const std::filesystem::path toolbar = argv[1], appIcon = argv[2];
    // Both the toolbar folder and the icon's folder are made. A bare icon file name has an empty
    // parent, which is skipped, and folders that already exist are no error.
    for (const std::filesystem::path& folder : {toolbar, appIcon.parent_path()}) {
        std::error_code made;
        if (!folder.empty())
            std::filesystem::create_directories(folder, made);
        if (made) {
            std::fprintf(stderr, "%s: %s\n", folder.c_str(), made.message().c_str());
            return 1;
        }
    }
    // Each picture gets its own canvas, freed at the end of the pass; the first failure stops the
    // run, and files written before it stay.
    for (const Picture& picture : kPictures) {
        Canvas canvas(picture.width, picture.height, picture.gridWidth, picture.gridHeight);
        picture.draw(canvas.Context());
        const std::string path =
            *picture.file ? (toolbar / picture.file).string() : appIcon.string();
        std::string error;
        if (!canvas.SavePng(path, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
