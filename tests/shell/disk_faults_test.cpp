#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/fixture.h"

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every file the program writes, each through the command that writes it.
struct Writer {
  const char* Name;
  const char* File;
  std::uint8_t Menu;  // extended code of the menu
  const char* Keys;   // the command's keys in that menu
};
constexpr Writer Writers[] = {
    {"song", "SONG.FQS", Key::AltF, "s"},
    {"settings", "fquill.cfg", Key::AltO, "v"},
    {"TAB text", "SONG.TAB", Key::AltC, "c"},
};

enum class Fault { NoSpace, NoPermission, ReadOnly };
constexpr Fault Faults[] = {Fault::NoSpace, Fault::NoPermission, Fault::ReadOnly};
const char* FaultName(Fault f) {
  return f == Fault::NoSpace        ? "no space"
         : f == Fault::NoPermission ? "no permission"
                                    : "read-only";
}

void PrintTo(const Writer& w, std::ostream* os) {
  *os << w.Name;
}
void PrintTo(Fault f, std::ostream* os) {
  *os << FaultName(f);
}

// The working directory on a small disk of its own, so that it can be filled or made
// read-only for real.
class DiskFaults : public ProgramTest,
                   public ::testing::WithParamInterface<std::tuple<Writer, Fault>> {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    Mnt = dir.File("disk");
    std::filesystem::create_directory(Mnt);
    if (::mount("tmpfs", Mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    Mounted = true;
    con.Files.Dir = Mnt;
  }
  void TearDown() override {
    if (Mounted) ::umount2(Mnt.c_str(), MNT_DETACH);
  }

  void Command(const Writer& w) {
    con.PushExtended(w.Menu);
    con.Type(w.Keys);
    Continue();
  }
  Bytes Read(const char* name) {
    std::ifstream in(Mnt + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Mnt))
      names.push_back(e.path().filename().string());
    return names;
  }
  void Inflict(Fault f) {
    switch (f) {
      case Fault::NoSpace: {
        FILE* fill = std::fopen((Mnt + "/FILL").c_str(), "wb");
        ASSERT_NE(fill, nullptr);
        std::vector<char> block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), fill) == block.size()) {
        }
        std::fclose(fill);
        break;
      }
      case Fault::NoPermission:
        // Permission bits do not stop root; the file helpers' seam fails the creation.
        con.Files.FailNextOpen = EACCES;
        break;
      case Fault::ReadOnly:
        ASSERT_EQ(::mount("tmpfs", Mnt.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        break;
    }
  }

  std::string Mnt;
  bool Mounted = false;
};

TEST_P(DiskFaults, AFailedWriteShowsTheMessageAndKeepsTheOldFileWhole) {
  const auto [w, fault] = GetParam();
  // The song is called SONG.FQS; a first write that works leaves the file to keep.
  Start();
  p.SongNameItem() = NameItem("SONG.FQS");
  p.LoadNameItem() = NameItem("SONG.FQS");
  p.Ed.UntitledFlag = 0;
  RunEditor();
  p.Ed.SavedFlag = 0;
  Command(w);
  ASSERT_EQ(p.Win.WindowDepth, 0);
  const Bytes old = Read(w.File);
  ASSERT_FALSE(old.empty());

  // The song and the settings change, the disk fails, the command runs again.
  p.Song.At(4, 1) = '7';
  p.Song.SongLength = 3000;
  p.Prefs.PageLength = 99;
  p.Ed.SavedFlag = 0;
  Inflict(fault);
  Command(w);
  // Box 1 stands over the menu.
  EXPECT_EQ(p.Win.WindowDepth, 2);
  EXPECT_EQ(Row(6, 22, 39), "  File not found  ");
  // While the box waits for its key, the failed write has left the old file as it was.
  EXPECT_EQ(Read(w.File), old);
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  for (const auto& name : Entries())
    EXPECT_TRUE(name == "FILL" || name == "SONG.FQS" || name == w.File) << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(EveryFileAndFault, DiskFaults,
                         ::testing::Combine(::testing::ValuesIn(Writers),
                                            ::testing::ValuesIn(Faults)),
                         [](const auto& param_info) {
                           std::string name = std::string(std::get<0>(param_info.param).Name) +
                                              "_" + FaultName(std::get<1>(param_info.param));
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace fq::test
