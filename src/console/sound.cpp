/*
 * Gives the user's text for a sound error and packs rendered stereo audio into a WAV file in
 * memory. WavBytes writes a 44-byte header and then the interleaved samples through small helpers
 * that append to one byte vector.
 */
#include "console/sound.h"

#include <algorithm>
#include <cmath>

namespace fq {

std::string_view SoundErrorText(SoundError e) {
  switch (e) {
    case SoundError::None:
      return "";
    case SoundError::NoDevice:
      return "no sound device";
    case SoundError::NoFont:
      return "no sound font";
    case SoundError::NotBuilt:
      return "playback not built";
    case SoundError::NoLibrary:
      return "no FluidSynth";
  }
  return "";
}

namespace {

// Lowest byte first, as WAV requires: 0x1234 in two bytes becomes 0x34, 0x12.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

// Scaling by 32767 on both sides keeps +1 within 16 bits; -1 becomes -32767.
std::int16_t Pcm16(float s) {
  const float c = std::clamp(s, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(c * 32767.0f));
}

}  // namespace

std::vector<std::uint8_t> WavBytes(const RenderedAudio& audio) {
  // Should one channel be longer, its extra samples are dropped.
  const std::size_t frames = std::min(audio.Left.size(), audio.Right.size());
  constexpr int Channels = 2;
  constexpr int BytesPerSample = 2;
  const auto data = static_cast<std::uint32_t>(frames * Channels * BytesPerSample);
  const auto rate = static_cast<std::uint32_t>(audio.SampleRate);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes.
  PutLe(out, 36 + data, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, Channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * Channels * BytesPerSample, 4);
  PutLe(out, Channels * BytesPerSample, 2);
  PutLe(out, 8 * BytesPerSample, 2);
  PutTag(out, "data");
  PutLe(out, data, 4);
  for (std::size_t i = 0; i < frames; ++i) {
    PutLe(out, static_cast<std::uint16_t>(Pcm16(audio.Left[i])), 2);
    PutLe(out, static_cast<std::uint16_t>(Pcm16(audio.Right[i])), 2);
  }
  return out;
}

}  // namespace fq
