/*
 * Checks read_file_start against real files in a fresh temporary folder, which SetUp makes with
 * mkdtemp and TearDown removes; write() puts bytes there and returns the path. Files that fit are
 * read whole, longer ones and /dev/zero only up to the buffer's size, and a folder or missing path
 * is refused.
 */
#include "zone_reader_posix.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using quorvel::platform::read_file_start;

class ZoneReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zone-reader-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so the string itself must be writable.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::string path = (folder_ / name).string();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(ZoneReaderTest, ReadsWholeFilesThatFit) {
    std::vector<unsigned char> buffer(16);
    for (const std::string& bytes : {std::string(), std::string("TZif"), std::string(16, 'z')}) {
        // Starting at 99 shows a call that leaves size unset; the empty file must bring it to 0.
        std::size_t size = 99;
        ASSERT_TRUE(
            read_file_start(write("zone", bytes).c_str(), buffer.data(), buffer.size(), size))
            << bytes.size() << " bytes";
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(size)), bytes);
    }
}

TEST_F(ZoneReaderTest, ReadsTheStartOfWhatDoesNotFit) {
    std::vector<unsigned char> buffer(16);
    const std::string bytes = "TZif2" + std::string(11, 'a') + std::string(1000, 'b');
    // /dev/zero never ends, so only a read that stops at the buffer's size can pass.
    for (const std::string& path : {write("big", bytes), std::string("/dev/zero")}) {
        std::size_t size = 0;
        ASSERT_TRUE(read_file_start(path.c_str(), buffer.data(), buffer.size(), size)) << path;
        ASSERT_EQ(size, buffer.size()) << path;
        const std::string start = path == "/dev/zero" ? std::string(16, '\0') : bytes.substr(0, 16);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), start) << path;
    }
}

TEST_F(ZoneReaderTest, RefusesWhatIsNoReadableFile) {
    std::vector<unsigned char> buffer(16);
    const std::string missing = (folder_ / "missing").string();
    for (const std::string& path : {folder_.string(), missing}) {
        std::size_t size = 0;
        EXPECT_FALSE(read_file_start(path.c_str(), buffer.data(), buffer.size(), size)) << path;
    }
}

} // namespace
