/*
 * Tests read_file_start, which reads at most a buffer's length from the start of a file, reports
 * through file_read whether it was done, missing or failed, and sets its size argument to the
 * bytes read. The fixture makes a fresh temporary folder for each test and removes it afterwards,
 * and its write helper puts given bytes into a file there and returns the path. Pipes give reads
 * that block: a writer thread feeds them in pieces or sends the test thread a signal while that
 * thread waits inside the read.
 */
#include "zone_reader.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using quorvel::platform::read_file_start;
using quorvel::tz::file_read;

class zone_reader : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zone-reader-XXXXXX").string();
        // mkdtemp fills in the six X's in place, which is why the pattern is a writable
        // std::string; a null return stops the test before folder_ is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::string path = (folder_ / name).string();
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is whole before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(zone_reader, reads_whole_files_that_fit) {
    std::vector<unsigned char> buffer(16);
    for (const std::string& bytes : {std::string(), std::string("TZif"), std::string(16, 'z')}) {
        // size starts at 99 so that a call that leaves it unset shows as a wrong length, even for
        // the empty file.
        std::size_t size = 99;
        ASSERT_EQ(read_file_start(write("zone", bytes).c_str(), buffer.data(), buffer.size(), size),
                  file_read::done)
            << bytes.size() << " bytes";
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(size)), bytes);
    }
}

TEST_F(zone_reader, reads_the_start_of_what_does_not_fit) {
    std::vector<unsigned char> buffer(16);
    // The 1016 bytes run far past the 16-byte buffer, and /dev/zero has no end, so both reads can
    // finish only by stopping at a full buffer.
    const std::string bytes = "TZif2" + std::string(11, 'a') + std::string(1000, 'b');
    for (const std::string& path : {write("big", bytes), std::string("/dev/zero")}) {
        std::size_t size = 0;
        ASSERT_EQ(read_file_start(path.c_str(), buffer.data(), buffer.size(), size),
                  file_read::done)
            << path;
        ASSERT_EQ(size, buffer.size()) << path;
        // The first 16 bytes are TZif2 and the eleven a's, or sixteen zeros from /dev/zero.
        const std::string start = path == "/dev/zero" ? std::string(16, '\0') : bytes.substr(0, 16);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), start) << path;
    }
}

TEST_F(zone_reader, bytes_that_arrive_in_pieces_fill_the_buffer_and_no_more) {
    // A pipe hands the bytes over as they are written, so each read gets a
    // piece and the next must go on where it stopped, for what is left of
    // the buffer only.
    const std::string fifo = (folder_ / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string pieces[] = {"TZif2abcde", "0123456789"};
    std::thread writer([&] {
        const int file = open(fifo.c_str(), O_WRONLY);
        for (const std::string& piece : pieces) {
            EXPECT_EQ(::write(file, piece.data(), piece.size()),
                      static_cast<ssize_t>(piece.size()));
            // The pause lets the reader take the first piece alone before the second one arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        close(file);
    });
    // Room on either side of the buffer shows a read past it.
    std::vector<unsigned char> room(34, '#');
    std::size_t size = 0;
    const file_read read = read_file_start(fifo.c_str(), room.data() + 1, 16, size);
    writer.join();
    ASSERT_EQ(read, file_read::done);
    EXPECT_EQ(size, 16U);
    // Of the 20 bytes written, 16 fit, TZif2abcde and 012345; the last four digits are never read.
    EXPECT_EQ(std::string(room.begin(), room.end()), "#TZif2abcde012345" + std::string(17, '#'));
}

// The handler does nothing, so SIGUSR1 only interrupts the blocked read and does not end the
// process.
extern "C" void ignore_signal(int /*signal*/) {}

TEST_F(zone_reader, a_signal_during_the_read_does_not_cut_it_short) {
    // A handler installed without SA_RESTART makes the blocked read return
    // EINTR; the reader must read on, not give up on the zone.
    struct sigaction action {};
    // The old action is kept so that it can be put back once the read is over.
    struct sigaction previous {};
    action.sa_handler = ignore_signal;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    const std::string fifo = (folder_ / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The signals go to the test thread, because that is the thread blocked in read_file_start.
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
        const int file = open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(::write(file, "TZif2", 5), 5);
        // Three signals, 50 ms apart, arrive while the reader waits for more bytes after the first
        // five.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pthread_kill(reader, SIGUSR1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(file, "abcde", 5), 5);
        close(file);
    });
    std::vector<unsigned char> buffer(16);
    std::size_t size = 0;
    const file_read read = read_file_start(fifo.c_str(), buffer.data(), buffer.size(), size);
    writer.join();
    sigaction(SIGUSR1, &previous, nullptr);
    ASSERT_EQ(read, file_read::done);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(size)), "TZif2abcde");
}

// Only a missing file may be stood in for by the built-in table; one that
// exists but cannot be read is not missing.
TEST_F(zone_reader, tells_a_missing_file_from_one_that_cannot_be_read) {
    std::vector<unsigned char> buffer(16);
    const std::string file = write("zone", "TZif");
    const std::string loop = (folder_ / "loop").string();
    // The link points to itself, so the name exists but cannot be opened as a file.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    // A folder and a loop of links exist but cannot be read, so they are failed; a missing folder,
    // or a file where a folder should be, makes the path missing.
    const struct {
        std::string path;
        file_read want;
        const char* why;
    } rows[] = {
        {(folder_ / "missing").string(), file_read::missing, "no such file"},
        {(folder_ / "missing" / "zone").string(), file_read::missing, "no such folder"},
        {file + "/zone", file_read::missing, "a file where a folder should be"},
        {folder_.string(), file_read::failed, "a folder"},
        {loop, file_read::failed, "a loop of links"},
    };
    for (const auto& row : rows) {
        std::size_t size = 0;
        EXPECT_EQ(read_file_start(row.path.c_str(), buffer.data(), buffer.size(), size), row.want)
            << row.why;
    }
}

} // namespace
