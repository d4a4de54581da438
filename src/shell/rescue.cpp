#include "shell/rescue.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/cp437.h"
#include "core/program.h"
#include "core/song_file.h"

namespace fq {
namespace {

constexpr std::size_t StemLength = 8;
constexpr int LastNumber = 99;

// A path in a fixed buffer; one that does not fit is marked and never used.
class Path {
 public:
  Path& Add(std::string_view s) {
    if (Len_ + s.size() >= sizeof Buf_) {
      Ok_ = false;
    } else {
      std::memcpy(Buf_ + Len_, s.data(), s.size());
      Len_ += s.size();
      Buf_[Len_] = '\0';
    }
    return *this;
  }
  // The program's code page 437 characters as the UTF-8 of their names on disk.
  Path& AddCp437(std::string_view s) {
    for (char c : s) Add(Cp437Utf8(static_cast<std::uint8_t>(c)));
    return *this;
  }
  // A directory, then the separator for what follows ("." needs none).
  Path& AddDir(std::string_view dir) {
    if (dir != "." && !dir.empty()) Add(dir).Add("/");
    return *this;
  }
  const char* Chars() const { return Buf_; }
  std::string_view View() const { return {Buf_, Len_}; }
  bool Ok() const { return Ok_; }

 private:
  char Buf_[PATH_MAX] = {};
  std::size_t Len_ = 0;
  bool Ok_ = true;
};

}  // namespace

RescueWriter::RescueWriter(Program& p) : P_(p), Bytes_(new std::uint8_t[LargestSongFile]) {
  if (const char* home = std::getenv("HOME")) std::strncpy(Home_, home, sizeof Home_ - 1);
}

const char* RescueWriter::Write() {
  if (P_.Ed.SavedFlag == 1) return nullptr;
  const std::size_t size = PutSongFileBytes(P_, Bytes_.get());

  // The song name as the name item holds it (characters 7 to 18), without its blanks.
  std::string_view song = P_.SongNameItem().View();
  song = song.size() > 6 ? song.substr(6, 12) : std::string_view();
  while (!song.empty() && song.back() == ' ') song.remove_suffix(1);
  const auto slash = song.rfind('/');
  const std::string_view songDir =
      slash == std::string_view::npos ? std::string_view() : song.substr(0, slash + 1);
  const std::string_view base = slash == std::string_view::npos ? song : song.substr(slash + 1);
  std::string_view stem = base.substr(0, std::min(base.size(), StemLength));
  stem = stem.substr(0, stem.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  if (stem.empty()) stem = "NONAME";

  const std::string_view work = P_.Con.Files.Dir;
  Path beside;
  if (songDir.empty() || songDir[0] != '/') beside.AddDir(work);
  beside.AddCp437(songDir);
  Path own = beside;
  own.AddCp437(base);
  Path here;
  here.AddDir(work);
  Path home;
  if (Home_[0] != '\0') home.AddDir(Home_);
  const Path* places[] = {&beside, &here, Home_[0] != '\0' ? &home : nullptr};

  for (int i = 0; i < 3; ++i) {
    const Path* place = places[i];
    if (!place || !place->Ok()) continue;
    bool tried = false;
    for (int j = 0; j < i; ++j) tried = tried || (places[j] && places[j]->View() == place->View());
    if (tried) continue;
    for (int n = 0; n <= LastNumber; ++n) {
      const char number[] = {'S', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10),
                             '\0'};
      Path path = *place;
      path.AddCp437(stem).Add(".").Add(n == 0 ? "SAV" : number);
      if (!path.Ok()) break;
      if (path.View() == own.View()) continue;
      const int e = P_.Con.Files.WriteNewFileAt(path.Chars(), Bytes_.get(), size);
      if (e == 0) {
        std::memcpy(Written_, path.Chars(), path.View().size() + 1);
        return Written_;
      }
      // A taken name tries the next number; anything else, the next place.
      if (e != EEXIST) break;
    }
  }
  return nullptr;
}

std::string WriteRescueFile(Program& p) {
  RescueWriter writer(p);
  const char* written = writer.Write();
  return written ? written : "";
}

}  // namespace fq
