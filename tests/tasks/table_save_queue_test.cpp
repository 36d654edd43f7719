// The table's saves on a thread of their own: the file system holds the
// save thread at each changing step until the test lets it go on, so each
// case sees exactly where a change or the close comes.
#include "tasks/table_save_queue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"
#include "tasks/task_file.h"
#include "tasks/task_table.h"

namespace qom {
namespace {

using namespace fakes;

const DataPaths kPaths = DataPaths::For("C:\\铃");

// A MemoryFileSystem whose changing steps wait, while it is held, until
// the test lets each one go; reads pass.
class SteppedFileSystem : public ForwardingFileSystem {
 public:
  SteppedFileSystem() : ForwardingFileSystem(disk) {}
  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override {
    std::lock_guard lock(_mutex);
    return disk.ReadFileBytes(path, bytes);
  }
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    return Step("replace " + path, [&] { return disk.ReplaceFileAtomically(path, bytes); });
  }
  bool AppendToFile(const std::string& path, std::string_view bytes) override {
    return Step("append " + path, [&] { return disk.AppendToFile(path, bytes); });
  }
  bool WriteNewFile(const std::string& path, std::string_view bytes) override {
    return Step("write " + path, [&] { return disk.WriteNewFile(path, bytes); });
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    return Step("move " + to, [&] { return disk.MoveReplacing(from, to); });
  }
  bool MayReplace(const std::string& path) override {
    std::lock_guard lock(_mutex);
    return disk.MayReplace(path);
  }
  bool RemoveFile(const std::string& path) override {
    return Step("remove " + path, [&] { return disk.RemoveFile(path); });
  }
  std::vector<std::string> FileNamesIn(const std::string& folder) override {
    std::lock_guard lock(_mutex);
    return disk.FileNamesIn(folder);
  }

  // Until Open, every changing step waits for Next.
  void Hold() {
    std::lock_guard lock(_mutex);
    _held = true;
  }
  // Waits until a step waits, and gives it.
  std::string WaitingStep() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _waiting; });
    return _step;
  }
  // Lets the waiting step go on; returns when it has run.
  void Next() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _waiting; });
    const int done = _done;
    _waiting = false;
    _go = true;
    _changed.notify_all();
    _changed.wait(lock, [&] { return _done != done; });
  }
  // Steps until the one named waits (that one is not run).
  void RunUntil(const std::string& step) {
    while (WaitingStep() != step) Next();
  }
  // Steps until a step waits once `started` says so.
  template <typename Started>
  void RunUntilWhen(Started started) {
    for (WaitingStep(); !started(); WaitingStep()) Next();
  }
  // Every step from now on runs without waiting.
  void Open() {
    std::lock_guard lock(_mutex);
    _held = false;
    _go = true;
    _changed.notify_all();
  }
  std::string File(const std::string& path) {
    std::lock_guard lock(_mutex);
    return disk.files.count(path) ? disk.files.at(path) : std::string("(none)");
  }

  MemoryFileSystem disk{kPaths.dataFolder};

 private:
  template <typename Run>
  bool Step(const std::string& name, Run run) {
    std::unique_lock lock(_mutex);
    if (_held) {
      _step = name;
      _waiting = true;
      _go = false;
      _changed.notify_all();
      _changed.wait(lock, [this] { return _go; });
      _waiting = false;
    }
    const bool result = run();
    ++_done;
    _changed.notify_all();
    return result;
  }

  std::mutex _mutex;
  std::condition_variable _changed;
  bool _held = false, _waiting = false, _go = false;
  int _done = 0;
  std::string _step;
};

std::shared_ptr<const TaskRows> Rows(std::initializer_list<const char*> ids) {
  auto rows = std::make_shared<TaskRows>();
  for (const char* id : ids) {
    TaskRow row;
    row.Cell(Column::TaskId) = id;
    row.Cell(Column::StartTime) = "8:00";
    row.stateImage = StateImageForFlag(1);
    rows->push_back(row);
  }
  return rows;
}

// The queue over the stepped disk, each save told by its rows' first ID
// and the thread it ran on.
struct QueueWorld {
  TableSaveQueue::Save Save() {
    return [this](std::shared_ptr<const TaskRows> rows, const TableSaveRules& rules) {
      {
        std::lock_guard lock(mutex);
        saved.push_back(rows->empty() ? "" : rows->front().Cell(Column::TaskId));
        savedOn.push_back(std::this_thread::get_id());
      }
      return SaveTableFiles(fs, kPaths, std::move(rows), rules, &memory);
    };
  }
  std::vector<std::string> Saved() {
    std::lock_guard lock(mutex);
    return saved;
  }
  std::string TaskFile() { return fs.File(kPaths.taskFile); }
  // Steps until the save numbered n (from 1) holds its first step.
  void RunUntilSave(size_t n) {
    fs.RunUntilWhen([&] { return Saved().size() >= n; });
  }

  SteppedFileSystem fs;
  TableFileMemory memory;
  std::mutex mutex;
  std::vector<std::string> saved;
  std::vector<std::thread::id> savedOn;
  std::vector<std::string> failures;
  const std::thread::id caller = std::this_thread::get_id();
  TableSaveQueue queue{Save(), [this](const std::vector<std::string>& notSaved) {
                         std::lock_guard lock(mutex);
                         failures.insert(failures.end(), notSaved.begin(), notSaved.end());
                       }};
};

const std::string kFirstStep = "remove " + kPaths.saveRecordFile;

TEST(TableSaveQueue, AChangeDuringASaveSavesTheNewRowsOnceTheFirstSaveEnded) {
  QueueWorld world;
  world.fs.Hold();
  const auto first = Rows({"1"});
  const auto second = Rows({"2", "3"});
  world.queue.Request(first, {});
  EXPECT_EQ(world.fs.WaitingStep(), kFirstStep);
  world.queue.Request(second, {});
  // The first save runs to its end, untouched by the change.
  world.RunUntilSave(2);
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*first));
  world.fs.Open();
  world.queue.WaitUntilIdle();
  EXPECT_EQ(world.Saved(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*second));
  EXPECT_NE(world.savedOn[0], world.caller) << "a save runs on the queue's thread";
}

TEST(TableSaveQueue, TwoChangesDuringASaveLeaveOneSaveOfTheNewestRows) {
  QueueWorld world;
  world.fs.Hold();
  world.queue.Request(Rows({"1"}), {});
  world.fs.RunUntil("write " + kPaths.flagFile + ".new");
  world.queue.Request(Rows({"2"}), {});
  const auto newest = Rows({"3", "4"});
  world.queue.Request(newest, {});
  world.fs.Open();
  world.queue.WaitUntilIdle();
  EXPECT_EQ(world.Saved(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*newest));
  EXPECT_EQ(world.fs.File(kPaths.flagFile), "[列表框单选]\r\n0=1\r\n1=1\r\n");
}

TEST(TableSaveQueue, TheCloseWaitsForTheRunningSaveThenWritesTheNewestRowsOnce) {
  QueueWorld world;
  world.fs.Hold();
  world.queue.Request(Rows({"1"}), {});
  world.fs.RunUntil("move " + kPaths.taskFile);
  world.queue.Request(Rows({"2"}), {});  // waits, and is overtaken by the close
  const auto atClose = Rows({"3"});
  std::thread::id closingThread;
  std::thread closing([&] { world.queue.Close(atClose, {}); });
  closingThread = closing.get_id();
  // The close is under way but cannot end while the first save holds a step.
  while (!world.queue.Closing()) std::this_thread::yield();
  world.RunUntilSave(2);  // the close's own save: the first is over
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*Rows({"1"})));
  world.fs.Open();
  closing.join();
  EXPECT_EQ(world.Saved(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*atClose));
  ASSERT_EQ(world.savedOn.size(), 2u);
  EXPECT_EQ(world.savedOn[1], closingThread) << "the close's save runs on the closing thread";

  // Nothing more after the close.
  world.queue.Request(Rows({"4"}), {});
  world.queue.WaitUntilIdle();
  EXPECT_EQ(world.Saved().size(), 2u);
}

TEST(TableSaveQueue, TheCloseWritesNothingTheLastSaveWrote) {
  QueueWorld world;
  const auto rows = Rows({"1"});
  world.queue.Request(rows, {});
  world.queue.WaitUntilIdle();
  const int written = world.fs.disk.newFiles + world.fs.disk.replacements;
  world.queue.Close(rows, {});
  EXPECT_EQ(world.Saved().size(), 1u);
  EXPECT_EQ(world.fs.disk.newFiles + world.fs.disk.replacements, written);

  // Other rows of the same bytes: the memory of the files writes none.
  QueueWorld again;
  again.queue.Request(rows, {});
  again.queue.WaitUntilIdle();
  const int before = again.fs.disk.newFiles + again.fs.disk.replacements;
  const int reads = again.fs.disk.reads;
  again.queue.Close(Rows({"1"}), {.onlyChanged = true});
  EXPECT_EQ(again.Saved().size(), 2u);
  EXPECT_EQ(again.fs.disk.newFiles + again.fs.disk.replacements, before);
  EXPECT_EQ(again.fs.disk.reads, reads) << "a save does not read its own files back";
}

// Once the save let the table's rows go, the table changes them without a
// copy; the close still sees that they are not the rows it wrote.
TEST(TableSaveQueue, TheCloseSavesRowsTheTableChangedInPlaceAfterTheLastSave) {
  QueueWorld world;
  TaskTable table;
  table.ReplaceAll(*Rows({"1"}));
  world.queue.Request(table.SharedRows(), {});
  world.queue.WaitUntilIdle();
  const TaskRow* before = table.SharedRows()->data();
  table.SetCellText(0, Column::TaskId, "2");
  EXPECT_EQ(table.SharedRows()->data(), before) << "changed without a copy";
  world.queue.Close(table.SharedRows(), {});
  EXPECT_EQ(world.Saved(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*table.SharedRows()));
}

// A save lets the rows go once it has taken what it needs of them: the
// table's change while the save writes needs no copy.
TEST(TableSaveQueue, ASaveLetsTheRowsGoBeforeItWrites) {
  QueueWorld world;
  world.fs.Hold();
  TaskTable table;
  table.ReplaceAll(*Rows({"1", "2"}));
  const TaskRow* block = table.SharedRows()->data();
  world.queue.Request(table.SharedRows(), {});
  EXPECT_EQ(world.fs.WaitingStep(), kFirstStep);
  table.SetCellText(0, Column::TaskId, "3");
  EXPECT_EQ(table.SharedRows()->data(), block) << "changed without a copy while the save writes";
  world.fs.Open();
  world.queue.WaitUntilIdle();
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*Rows({"1", "2"}))) << "the save wrote the rows it was given";
  world.queue.Close(table.SharedRows(), {});
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*table.SharedRows()));
}

TEST(TableSaveQueue, AFailingSaveNamesItsFilesAndTheNextChangeTriesAgain) {
  QueueWorld world;
  world.fs.disk.failReplace = true;
  world.queue.Request(Rows({"1"}), {});
  world.queue.WaitUntilIdle();
  {
    std::lock_guard lock(world.mutex);
    EXPECT_EQ(world.failures, (std::vector<std::string>{kPaths.taskFile, kPaths.flagFile, kPaths.taskDaysFile}));
    world.failures.clear();
  }
  EXPECT_EQ(world.TaskFile(), "(none)");
  world.fs.disk.failReplace = false;
  const auto rows = Rows({"1"});
  world.queue.Close(rows, {});  // the failed rows are not on the disk: written now
  EXPECT_EQ(world.TaskFile(), EncodeTaskFile(*rows));
  EXPECT_TRUE(world.failures.empty());
}

}  // namespace
}  // namespace qom
