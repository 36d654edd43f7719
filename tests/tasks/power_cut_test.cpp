// A writer killed at any moment leaves the task file holding the old table
// or the new one, never a mix or a torn file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "common/posix_file_system.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

TaskRows Table(int rows, const std::string& tag) {
  TaskRows table(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    table[static_cast<size_t>(r)].cells = {"", std::to_string(r + 1), "8:0", "8:30", "0",
                                           "C:\\QOMdata\\sound\\" + tag + std::to_string(r) + ".mp3", "100"};
  }
  return table;
}

void SleepMicroseconds(long us) {
  timespec t{us / 1000000, (us % 1000000) * 1000};
  while (nanosleep(&t, &t) != 0) {
  }
}

class PowerCutTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qom-power-cut-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(_folder); }
  std::string _folder;
};

TEST_F(PowerCutTest, KilledWriterLeavesTheOldOrTheNewTable) {
  const std::string path = _folder + "/qomin2.ebb";
  // Of different sizes, so a torn file could not pass for either.
  const std::string small = EncodeTaskFile(Table(3, "a"));
  const std::string large = EncodeTaskFile(Table(4000, "b"));
  PosixFileSystem fs;
  ASSERT_TRUE(fs.ReplaceFileAtomically(path, small));

  std::mt19937 random(2024);
  int sawSmall = 0;
  int sawLarge = 0;
  for (int round = 0; round < 100; ++round) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two tables in turn and reports each finished save.
      close(done[0]);
      PosixFileSystem childFs;
      for (bool big = true;; big = !big) {
        childFs.ReplaceFileAtomically(path, big ? large : small);
        if (write(done[1], "+", 1) != 1) _exit(0);
      }
    }
    close(done[1]);
    // The kill comes after a random number of finished saves and at a random
    // moment of the next one, whatever the speed of the machine.
    const int saves = std::uniform_int_distribution<int>(0, 3)(random);
    char token;
    for (int i = 0; i < saves; ++i) ASSERT_EQ(read(done[0], &token, 1), 1);
    SleepMicroseconds(std::uniform_int_distribution<long>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(done[0]);

    std::string bytes;
    ASSERT_TRUE(fs.ReadWholeFile(path, bytes)) << "round " << round;
    ASSERT_TRUE(bytes == small || bytes == large) << "round " << round << ": " << bytes.size() << " bytes";
    (bytes == small ? sawSmall : sawLarge)++;
    ASSERT_EQ(DecodeTaskFile(bytes).size(), bytes == small ? 3u : 4000u);
  }
  // Both tables were seen: the kills fell at different points of the saves.
  EXPECT_GT(sawSmall, 0);
  EXPECT_GT(sawLarge, 0);
}

}  // namespace
}  // namespace qom
