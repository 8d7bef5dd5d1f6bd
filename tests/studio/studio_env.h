// The test process as the program's surroundings: the program drawer as the current
// directory, and ENV: and ENVARC: in folders of this test run.
#pragma once

#include <filesystem>

namespace studiotest {

// Before anything asks for an assign: ENV: and ENVARC: in a scratch folder, and the
// drawer as the current directory, as a start from the desktop makes it. FALSE when
// HARMOREL_DRAWER is not set or the folders cannot be made.
bool PrepareSurroundings();
void CleanUpSurroundings();

std::filesystem::path Drawer();
// Where the tests leave what a person may look at (the windows' pictures).
std::filesystem::path OutputFolder();
// What a restart of the computer does to the stored settings: ENV: is empty again.
void ForgetRunningSettings();
// No stored settings at all.
void ForgetAllSettings();

} // namespace studiotest
