#include "console/files.h"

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
