// Existence answers for many paths: what a listing of a folder may answer,
// and that the answers are the file system's, whoever gives them.
#include "program/path_existence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// The refused rows leave `folder` and `name` empty, and those two fields are compared only when a
// cut was expected and made. The accepted rows show that either kind of slash separates:
// `C:\dir\sub/x` is cut at its last separator into `C:\dir\sub` and `x`. A file directly under the
// drive keeps the slash in its folder, `C:\`, because `C:` alone would mean the drive's current
// folder.
TEST(ListableParts, CutsAbsoluteDrivePathsWhoseNameTheFileSystemTakesAsWritten) {
  const struct {
    std::string path;
    bool listable;
    std::string folder;
    std::string name;
  } cases[] = {
      {"C:\\广播\\sound\\上课铃.mp3", true, "C:\\广播\\sound", "上课铃.mp3"},
      {"d:/bells/a.mp3", true, "d:/bells", "a.mp3"},
      {"C:\\a.mp3", true, "C:\\", "a.mp3"},
      {"C:\\dir\\sub/x", true, "C:\\dir\\sub", "x"},
      // "\x95\x5C" is one character: its second byte is no separator.
      {"C:\\dir\\\x95\x5Cz.mp3", true, "C:\\dir", "\x95\x5Cz.mp3"},
      {"C:\\dir\\a\x95\x5C", true, "C:\\dir", "a\x95\x5C"},
      {"", false, "", ""},
      {"C:\\", false, "", ""},
      {"C:\\dir\\", false, "", ""},
      {"C:a.mp3", false, "", ""},
      {"bells\\a.mp3", false, "", ""},
      {"\\\\server\\share\\a.mp3", false, "", ""},
      {"\\\\?\\C:\\a.mp3", false, "", ""},
      {"C:\\dir\\*.mp3", false, "", ""},
      {"C:\\d?r\\a.mp3", false, "", ""},
      {"C:\\dir\\a.mp3:stream", false, "", ""},
      {"C:\\dir\\a.mp3.", false, "", ""},
      {"C:\\dir\\a.mp3 ", false, "", ""},
      {"C:\\dir\\..", false, "", ""},
      {"C:\\dir\\a<b", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<FolderAndName> parts = ListableParts(c.path);
    ASSERT_EQ(parts.has_value(), c.listable);
    // A refused path has no parts, and reading an empty optional is undefined.
    if (!parts) continue;
    EXPECT_EQ(std::string(parts->folder), c.folder);
    EXPECT_EQ(std::string(parts->name), c.name);
  }
}

// A file system of a few folders whose names match regardless of the case
// of ASCII letters, counting what it is asked.
class FakeFileSystem {
 public:
  // Works on its own copy and lowers just the bytes A to Z, so `SOUND` becomes `sound`. Bytes
  // outside that range pass unchanged.
  static std::string Fold(std::string s) {
    for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
  }

  class Listing : public FolderNames {
   public:
    // The names must be folded already: `Holds` folds the name it is asked for, not the ones it
    // keeps. `Add` takes care of that. The set is a copy, so a name added to the folder afterwards
    // is not seen.
    explicit Listing(std::set<std::string> names) : _names(std::move(names)) {}
    bool Holds(std::string_view name) const override { return _names.count(Fold(std::string(name))) > 0; }

   private:
    std::set<std::string> _names;
  };

  void Add(const std::string& folder, const std::string& name) { folders[Fold(folder)].insert(Fold(name)); }

  // Counts the question under the path's exact spelling before looking, so a missing file counts
  // too. A path that `ListableParts` refuses is looked up as written in `relativeThere`; the
  // others are matched by folded folder and name.
  bool Exists(const std::string& path) {
    ++asked[path];
    const auto parts = ListableParts(path);
    if (!parts) return relativeThere.count(path) > 0;
    const auto f = folders.find(Fold(std::string(parts->folder)));
    return f != folders.end() && f->second.count(Fold(std::string(parts->name))) > 0;
  }

  // Records the attempt before deciding the outcome, so failed listings are counted as well. Null
  // means the folder cannot be listed, while a folder nobody added gives an empty listing that
  // holds no name. `unlistable` is matched by exact spelling, without folding.
  std::unique_ptr<FolderNames> List(const std::string& folder) {
    listed.push_back(folder);
    if (unlistable.count(folder)) return nullptr;
    const auto f = folders.find(Fold(folder));
    return std::make_unique<Listing>(f == folders.end() ? std::set<std::string>{} : f->second);
  }

  // Both functions hold `this`, so the fake has to outlive the cache built on them and must stay
  // where it is.
  PathExistencePorts Ports() {
    return {[this](const std::string& path) { return Exists(path); },
            [this](const std::string& folder) { return List(folder); }};
  }

  std::map<std::string, std::set<std::string>> folders;
  std::set<std::string> relativeThere;
  std::set<std::string> unlistable;
  std::map<std::string, int> asked;
  std::vector<std::string> listed;
};

// Paths of count names in one folder, every third of them there.
std::vector<std::string> Paths(FakeFileSystem& fs, const std::string& folder, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    const std::string name = std::to_string(i) + ".mp3";
    // With a count of 10 the files 0, 3, 6 and 9 are there. The tests repeat the `i % 3` rule to
    // know the right answer.
    if (i % 3 == 0) fs.Add(folder, name);
    paths.push_back(folder + "\\" + name);
  }
  return paths;
}

size_t DirectAsks(const FakeFileSystem& fs) {
  size_t total = 0;
  // Adds up the times asked, not the distinct paths, so a repeated question for one path raises
  // the total.
  for (const auto& [path, times] : fs.asked) total += static_cast<size_t>(times);
  return total;
}

TEST(PathExistenceCache, AFewNamesAreAskedForOneByOneAndEachOnce) {
  FakeFileSystem fs;
  const std::vector<std::string> paths = Paths(fs, "C:\\bells", 10);
  PathExistenceCache cache(fs.Ports());
  // Three rounds over ten paths make 30 calls to the cache but only ten to the file system: the
  // second and third round must come from what the cache remembers.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(cache.Exists(paths[i]), i % 3 == 0) << paths[i];
  }
  EXPECT_TRUE(fs.listed.empty());
  EXPECT_EQ(DirectAsks(fs), paths.size());
}

TEST(PathExistenceCache, AFolderOfManyNamesIsListedOnceAndAnswersAsTheFileSystem) {
  FakeFileSystem fs;
  std::vector<std::string> paths = Paths(fs, "C:\\铃\\QOMdata\\sound", 500);
  // Names as the rows spell them: the file system matches them letter case aside.
  paths.push_back("C:\\铃\\QOMDATA\\SOUND\\0.MP3");
  // Has to be added before the cache lists the folder, since a listing is a copy. The row asks for
  // `bell.MP3`, which folds to the same `bell.mp3`.
  fs.Add("C:\\铃\\QOMdata\\sound", "Bell.mp3");
  paths.push_back("C:\\铃\\QOMdata\\sound\\bell.MP3");
  PathExistenceCache cache(fs.Ports());
  for (const std::string& path : paths) {
    // The expected answer is taken from a copy, because asking `fs` itself would add to the counts
    // checked below.
    FakeFileSystem truth = fs;
    EXPECT_EQ(cache.Exists(path), truth.Exists(path)) << path;
  }
  EXPECT_EQ(fs.listed, (std::vector<std::string>{"C:\\铃\\QOMdata\\sound"}));
  // The rest comes from the one listing; the folder spelt otherwise is a
  // folder of its own, asked for its one name.
  EXPECT_EQ(DirectAsks(fs), PathExistenceCache::kNamesBeforeListing + 1);
}

// The folder is never added to the fake, so its listing is empty rather than null. The names
// before the listing are asked for directly; the rest of the 1000 are answered missing from that
// one empty listing.
TEST(PathExistenceCache, AFolderThatIsNotThereAnswersEveryNameMissing) {
  FakeFileSystem fs;
  std::vector<std::string> paths;
  for (int i = 0; i < 1000; ++i) paths.push_back("D:\\old copy\\QOMdata\\sound\\" + std::to_string(i) + ".mp3");
  PathExistenceCache cache(fs.Ports());
  for (const std::string& path : paths) EXPECT_FALSE(cache.Exists(path)) << path;
  EXPECT_EQ(fs.listed.size(), 1u);
  EXPECT_EQ(DirectAsks(fs), PathExistenceCache::kNamesBeforeListing);
}

TEST(PathExistenceCache, AFolderThatCannotBeListedIsAskedNameByName) {
  FakeFileSystem fs;
  const std::vector<std::string> paths = Paths(fs, "C:\\locked", 200);
  fs.unlistable.insert("C:\\locked");
  PathExistenceCache cache(fs.Ports());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(cache.Exists(paths[i]), i % 3 == 0) << paths[i];
  // The null listing must be remembered as a failure. Trying again for each further name would
  // make this count grow with the 200 paths.
  EXPECT_EQ(fs.listed.size(), 1u) << "tried once";
  EXPECT_EQ(DirectAsks(fs), paths.size());
}

TEST(PathExistenceCache, PathsNoListingAnswersExactlyAreAlwaysAskedForThemselves) {
  FakeFileSystem fs;
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    paths.push_back("bells\\" + std::to_string(i) + ".mp3");
    paths.push_back("C:\\bells\\" + std::to_string(i) + ".mp3.");
    paths.push_back("C:\\bells\\" + std::to_string(i) + "*.mp3");
  }
  // `ListableParts` refuses all 300 paths, so the fake answers each from this set, and just this
  // one path exists.
  fs.relativeThere.insert("bells\\7.mp3");
  PathExistenceCache cache(fs.Ports());
  for (const std::string& path : paths) EXPECT_EQ(cache.Exists(path), path == "bells\\7.mp3") << path;
  EXPECT_TRUE(fs.listed.empty());
  EXPECT_EQ(DirectAsks(fs), paths.size());
}

}  // namespace
}  // namespace qom
