#pragma once

// A temporary folder and the system's file system, with the code each failure carries: the
// fixture of the platform layer's file tests on either half.

#include "TestFiles.h"
#include "mz/platform/FileSystem.h"

#include <gtest/gtest.h>
#include <string>

namespace mz::platform::test {

// The code of the failure of f, or 0 when it succeeds.
template <typename F> int FailureCode(F&& f) {
    try {
        f();
    } catch (const SystemError& e) {
        return e.Error().code;
    }
    return 0;
}

class FilesFixture : public testing::Test {
protected:
    int OpenFailure(const std::string& target, OpenMode mode) const {
        return FailureCode([&] { fs.Open(target, mode); });
    }

    const FileSystem& fs = SystemFileSystem();
    mz::test::TempDir dir;
    const std::string path = dir.File("file.txt");
};

} // namespace mz::platform::test
