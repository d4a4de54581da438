#include "shell/rescue.h"

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "core/song_file.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// $HOME for the test's lifetime.
class Home {
 public:
  explicit Home(const std::string& dir) {
    if (const char* old = std::getenv("HOME")) Old_ = old;
    ::setenv("HOME", dir.c_str(), 1);
  }
  ~Home() { ::setenv("HOME", Old_.c_str(), 1); }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;

 private:
  std::string Old_;
};

class Rescue : public ProgramTest {
 protected:
  // A song with unsaved changes under name.
  void Changed(std::string_view name) {
    Start();
    p.SongNameItem() = NameItem(name);
    p.Song.At(4, 1) = '7';
    p.Song.At(5, 3) = 0x82;
    p.Ed.CursorCol = 3;
    p.Ed.SavedFlag = 0;
  }
  std::string Written() {
    RescueWriter writer(p);
    const char* path = writer.Write();
    return path ? path : "";
  }
};

TEST_F(Rescue, TheFirstFreeOfNameSavThenS01ToS99NeverOverAFile) {
  Changed("NONAME.FQS");
  EXPECT_EQ(Written(), dir.File("NONAME.SAV"));
  EXPECT_EQ(dir.Read("NONAME.SAV"), SongFileBytes(p));
  EXPECT_EQ(Written(), dir.File("NONAME.S01"));
  for (int n = 2; n <= 98; ++n)
    dir.WriteText("NONAME.S" + std::string(n < 10 ? "0" : "") + std::to_string(n), "taken");
  EXPECT_EQ(Written(), dir.File("NONAME.S99"));
  EXPECT_EQ(dir.Read("NONAME.S99"), SongFileBytes(p));
  // Every name taken: nothing is replaced, nothing left behind, and the rescue goes on to
  // the next place.
  TempDir home;
  Home setHome(home.Path());
  EXPECT_EQ(Written(), home.File("NONAME.SAV"));
  EXPECT_EQ(Entries(dir.Path()).size(), 100u);
  EXPECT_EQ(dir.Read("NONAME.S50"), (Bytes{'t', 'a', 'k', 'e', 'n'}));
}

TEST_F(Rescue, NamesFitTheLoadBoxAndNeverTakeTheSongsOwn) {
  const struct {
    const char* Song;
    const char* Taken;
    const char* Rescue;
  } cases[] = {
      {"ABCDEFGH.FQS", "ABCDEFGH.SAV", "ABCDEFGH.S01"},
      {"ABCDEFGHIJ.X", "", "ABCDEFGH.SAV"},
      {"SONG.V2.FQS", "", "SONG.SAV"},
      {".FQS", "", "NONAME.SAV"},
      // The song's own file, even before it exists.
      {"TUNE.SAV", "", "TUNE.S01"},
      // Characters beyond ASCII are UTF-8 on disk.
      {"CAF\x82.FQS", "", "CAF\u00e9.SAV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Song);
    for (const auto& name : Entries(dir.Path())) fs::remove(dir.File(name));
    if (*c.Taken) dir.WriteText(c.Taken, "taken");
    Changed(c.Song);
    EXPECT_EQ(Written(), dir.File(c.Rescue));
    EXPECT_LE(CharCount(c.Rescue), 12u);
    EXPECT_EQ(dir.Read(c.Rescue), SongFileBytes(p));
  }
}

TEST_F(Rescue, BesideTheSongElseTheWorkingDirectoryElseHome) {
  TempDir home;
  Home setHome(home.Path());
  // Beside a song in a folder of its own.
  fs::create_directories(dir.File("SUB"));
  Changed("SUB/SONG.FQS");
  EXPECT_EQ(Written(), dir.File("SUB/SONG.SAV"));
  // A folder that is not there: the working directory.
  Changed("GONE/SONG.FQS");
  EXPECT_EQ(Written(), dir.File("SONG.SAV"));
  EXPECT_EQ(dir.Read("SONG.SAV"), SongFileBytes(p));
  EXPECT_TRUE(Entries(home.Path()).empty());

  // A working directory that takes no file: $HOME.
  if (::geteuid() != 0) GTEST_SKIP() << "a read-only disk needs root to mount";
  const std::string ro = dir.File("ro");
  fs::create_directories(ro);
  if (::mount("tmpfs", ro.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  con.Files.Dir = ro;
  Changed("GONE/SONG.FQS");
  const std::string written = Written();
  ::umount2(ro.c_str(), MNT_DETACH);
  EXPECT_EQ(written, home.File("SONG.SAV"));
  EXPECT_EQ(home.Read("SONG.SAV"), SongFileBytes(p));
  // No $HOME and nowhere else: no rescue, and no fault.
  ::unsetenv("HOME");
  con.Files.Dir = dir.File("nowhere");
  EXPECT_EQ(Written(), "");
}

TEST_F(Rescue, ASavedSongNeedsNone) {
  Start();
  EXPECT_EQ(Written(), "");
  p.Ed.SavedFlag = 0;
  EXPECT_EQ(WriteRescueFile(p), dir.File("NONAME.SAV"));
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"NONAME.SAV"});
}

}  // namespace
}  // namespace fq::test
