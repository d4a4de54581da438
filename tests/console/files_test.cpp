#include "console/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/fixture.h"

namespace fq::test {
namespace {

TEST(Files, WritesReplaceOrRefuseAndReadsStopAtTheirLimit) {
  TempDir dir;
  FileSystem fs;
  fs.Dir = dir.Path();
  const std::vector<std::uint8_t> a = {1, 2, 3, 4, 5}, b = {9};

  EXPECT_EQ(fs.WriteFileAtomic("A.FQS", a), 0);
  EXPECT_EQ(fs.WriteFileAtomic("A.FQS", b), 0);
  EXPECT_EQ(dir.Read("A.FQS"), b);
  // A new file never replaces one.
  EXPECT_EQ(fs.WriteNewFile("A.FQS", a), EEXIST);
  EXPECT_EQ(dir.Read("A.FQS"), b);
  EXPECT_EQ(fs.WriteNewFile("B.SAV", a), 0);
  EXPECT_EQ(fs.ReadFile("B.SAV", 3), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs.ReadFile("B.SAV"), a);

  // A directory is not a file; nothing temporary is left behind.
  std::filesystem::create_directory(dir.File("D.FQS"));
  EXPECT_FALSE(fs.IsRegularFile("D.FQS"));
  EXPECT_FALSE(fs.ReadFile("D.FQS").has_value());
  EXPECT_NE(fs.WriteFileAtomic("D.FQS", a), 0);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 3);
}

}  // namespace
}  // namespace fq::test

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Sets the umask for the test's lifetime.
class Umask {
 public:
  explicit Umask(mode_t mask) : Old_(::umask(mask)) {}
  ~Umask() { ::umask(Old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t Old_;
};

TEST(Files, ASaveThroughALinkReplacesWhatItLeadsToAndTheLinkStays) {
  TempDir dir;
  fs::create_directories(dir.File("work"));
  fs::create_directories(dir.File("target"));
  dir.WriteText("target/REAL.FQS", "old");
  fs::create_symlink("../target/REAL.FQS", dir.File("work/LINK.FQS"));
  // A link to a link, and one whose file does not exist yet.
  fs::create_symlink("LINK.FQS", dir.File("work/CHAIN.FQS"));
  fs::create_symlink("../target/NEW.FQS", dir.File("work/DANGLING.FQS"));
  FileSystem files;
  files.Dir = dir.File("work");

  EXPECT_EQ(files.WriteFileAtomic("LINK.FQS", Bytes{1, 2}), 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("work/LINK.FQS")));
  EXPECT_EQ(dir.Read("target/REAL.FQS"), (Bytes{1, 2}));
  EXPECT_EQ(files.WriteFileAtomic("CHAIN.FQS", Bytes{3}), 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("work/CHAIN.FQS")));
  EXPECT_EQ(dir.Read("target/REAL.FQS"), (Bytes{3}));
  EXPECT_EQ(files.WriteFileAtomic("DANGLING.FQS", Bytes{4}), 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("work/DANGLING.FQS")));
  EXPECT_EQ(dir.Read("target/NEW.FQS"), (Bytes{4}));
  // Read back through the link.
  EXPECT_EQ(files.ReadFile("LINK.FQS"), (Bytes{3}));
  EXPECT_EQ(Entries(dir.File("target")), (std::vector<std::string>{"NEW.FQS", "REAL.FQS"}));

  // A new file never goes through a link, even one that leads nowhere.
  EXPECT_EQ(files.WriteNewFile("DANGLING.FQS", Bytes{5}), EEXIST);
  EXPECT_EQ(dir.Read("target/NEW.FQS"), (Bytes{4}));

  // Links in a loop lead nowhere: nothing is replaced.
  fs::create_symlink("LOOP2", dir.File("work/LOOP1"));
  fs::create_symlink("LOOP1", dir.File("work/LOOP2"));
  EXPECT_EQ(files.WriteFileAtomic("LOOP1", Bytes{6}), ELOOP);
  EXPECT_TRUE(fs::is_symlink(dir.File("work/LOOP1")));
  EXPECT_EQ(Entries(dir.File("work")),
            (std::vector<std::string>{"CHAIN.FQS", "DANGLING.FQS", "LINK.FQS", "LOOP1", "LOOP2"}));
}

TEST(Files, AReplacedFileKeepsItsModeOwnerAndGroup) {
  TempDir dir;
  FileSystem files;
  files.Dir = dir.Path();
  for (mode_t mode : {0600, 0444, 0640, 0755}) {
    SCOPED_TRACE(::testing::Message() << std::oct << mode);
    dir.WriteText("SONG.FQS", "old");
    ASSERT_EQ(::chmod(dir.File("SONG.FQS").c_str(), mode), 0);
    // Root may give the file away; the copy goes the same way.
    const bool giveAway = ::geteuid() == 0;
    if (giveAway) {
      ASSERT_EQ(::chown(dir.File("SONG.FQS").c_str(), 4321, 8765), 0);
    }
    EXPECT_EQ(files.WriteFileAtomic("SONG.FQS", Bytes{7}), 0);
    EXPECT_EQ(dir.Read("SONG.FQS"), Bytes{7});
    EXPECT_EQ(ModeOf(dir.File("SONG.FQS")), mode);
    struct stat st {};
    ::stat(dir.File("SONG.FQS").c_str(), &st);
    EXPECT_EQ(st.st_uid, giveAway ? 4321u : ::geteuid());
    EXPECT_EQ(st.st_gid, giveAway ? 8765u : ::getegid());
  }
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"SONG.FQS"});
}

TEST(Files, ANewFileGetsWhatTheUmaskLeaves) {
  TempDir dir;
  FileSystem files;
  files.Dir = dir.Path();
  const struct {
    mode_t Mask;
    mode_t Mode;
  } cases[] = {{077, 0600}, {022, 0644}, {002, 0664}, {0277, 0400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.Mask);
    Umask mask(c.Mask);
    fs::remove(dir.File("NEW.FQS"));
    fs::remove(dir.File("NEW.SAV"));
    EXPECT_EQ(files.WriteFileAtomic("NEW.FQS", Bytes{1}), 0);
    EXPECT_EQ(ModeOf(dir.File("NEW.FQS")), c.Mode);
    EXPECT_EQ(files.WriteNewFile("NEW.SAV", Bytes{1}), 0);
    EXPECT_EQ(ModeOf(dir.File("NEW.SAV")), c.Mode);
  }
}

TEST(Files, ANameThatIsNotThereIsTheOneFileThatMatchesItIgnoringCase) {
  TempDir dir;
  FileSystem files;
  files.Dir = dir.Path();
  dir.WriteText("song.fqs", "lower");
  EXPECT_TRUE(files.IsRegularFile("SONG.FQS"));
  EXPECT_EQ(files.ReadFile("SONG.FQS"), (Bytes{'l', 'o', 'w', 'e', 'r'}));
  // Saving under the name the program formed replaces that same file.
  EXPECT_EQ(files.WriteFileAtomic("SONG.FQS", Bytes{1}), 0);
  EXPECT_EQ(dir.Read("song.fqs"), Bytes{1});
  EXPECT_EQ(files.WriteNewFile("SONG.FQS", Bytes{2}), EEXIST);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"song.fqs"});

  // The name as it stands comes first; two that match are no match.
  dir.WriteText("SONG.FQS", "upper");
  EXPECT_EQ(files.ReadFile("SONG.FQS"), (Bytes{'u', 'p', 'p', 'e', 'r'}));
  dir.WriteText("Tune.fqs", "1");
  dir.WriteText("TUNE.Fqs", "2");
  EXPECT_FALSE(files.IsRegularFile("TUNE.FQS"));
  EXPECT_FALSE(files.ReadFile("TUNE.FQS").has_value());
  // Letters beyond ASCII match their other case too, in a folder of the name as well.
  fs::create_directories(dir.File("sub"));
  dir.WriteText("sub/café.fqs", "c");
  EXPECT_TRUE(files.IsRegularFile("sub/CAF\x90.FQS"));
  EXPECT_TRUE(files.IsRegularFile("sub/CAF\x82.FQS"));
  EXPECT_FALSE(files.IsRegularFile("sub/CAFE.FQS"));
}

TEST(Files, NamesAreUtf8OnDisk) {
  TempDir dir;
  FileSystem files;
  files.Dir = dir.Path();
  // The program's names are code page 437: 0x82 is é, 0x81 ü, 0x01 a smiling face.
  EXPECT_EQ(files.WriteFileAtomic("CAF\x82\x81\x01.FQS", Bytes{1}), 0);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"CAF\u00e9\u00fc\u263a.FQS"});
  EXPECT_EQ(files.ReadFile("CAF\x82\x81\x01.FQS"), Bytes{1});
  EXPECT_EQ(files.PathOf("a/B"), dir.Path() + "/a/B");
  EXPECT_EQ(files.PathOf("/abs/B"), "/abs/B");
}

}  // namespace
}  // namespace fq::test
