// The desktop entry of the build tree starts the program from its drawer.
#include "drawer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Reads key=value lines into a map, skipping blank lines and '#' lines. `group` takes only the
// first bracketed header, and keys of later groups land in the same map. A repeated key keeps its
// last value, and a missing file gives an empty map.
std::map<std::string, std::string> ReadEntry(const std::filesystem::path& path, std::string& group)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (group.empty())
                group = line;
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

TEST(DesktopEntry, StartsTheProgramInItsDrawer)
{
    const std::filesystem::path drawer = harmorel::test::Drawer();
    ASSERT_FALSE(drawer.empty()) << "HARMOREL_DRAWER is not set";
    std::string group;
    auto keys = ReadEntry(harmorel::test::DesktopFolder() / "harmorel.desktop", group);
    EXPECT_EQ(group, "[Desktop Entry]");

    const std::pair<const char*, const char*> fixed[] = {
        {"Type", "Application"}, {"Name", "Harmorel"}, {"Categories", "AudioVideo;Audio;"}};
    for (const auto& [key, value] : fixed)
        EXPECT_EQ(keys[key], value) << key;
    EXPECT_FALSE(keys["Comment"].empty());

    // Compared as files, so the same drawer written another way still matches.
    EXPECT_TRUE(std::filesystem::equivalent(keys["Path"], drawer)) << keys["Path"];
    // Exec must be the quoted path of the program inside that same folder.
    EXPECT_EQ(keys["Exec"], "\"" + keys["Path"] + "/Harmorel\"");
    EXPECT_TRUE(std::filesystem::is_regular_file(keys["Icon"])) << keys["Icon"];
}

} // namespace
