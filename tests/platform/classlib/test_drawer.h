// What the class-library tests share: their own drawer as PROGDIR: and a look at what
// is really loaded.
#pragma once

#include <gtest/gtest.h>
#include <intuition/classes.h>
#include <string>

// The Linux path of a file in the test drawer's mui/.
std::string MuiPath(const char* fileName);
// Whether the dynamic linker still has the file loaded, whatever our loader says.
bool MappedInProcess(const char* fileName);

class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
