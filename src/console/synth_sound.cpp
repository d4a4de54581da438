/*
 * Plays MIDI sequences through FluidSynth, or renders them to memory; built without it, the same
 * interface reports NotBuilt and stays silent. The library is loaded at run time and called
 * through a table of function pointers. Play prepares the engine and the player under a mutex,
 * then hands them to the audio callback by setting Armed. The callback pulls blocks and publishes
 * its progress in atomics. Stop sets flags and writes to a pipe, which wakes a thread that closes
 * the audio driver.
 */
#include "console/synth_sound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>

#if FQ_HAVE_FLUIDSYNTH
#include <dlfcn.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "console/sequence_player.h"
#endif

namespace fq {

namespace {

constexpr double MinBpm = 1;
constexpr double MaxBpm = 999;

// Written so that a NaN fails the comparison and becomes MinBpm; 1500 becomes 999.
double ClampBpm(double bpm) {
  return bpm >= MinBpm ? std::min(bpm, MaxBpm) : MinBpm;
}

void Zero(float* left, float* right, int frames) {
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
}

}  // namespace

#if FQ_HAVE_FLUIDSYNTH

namespace {

// FluidSynth is loaded on the first play, not at start-up: its library brings some sixty
// others with it, and mapping them all before the first frame would take most of the
// program's start-up. RTLD_GLOBAL, so that ALSA's error handler below can be found.
struct FluidLibrary {
  // Each pointer takes its type from the FluidSynth header, so calls through the table are
  // type-checked although nothing is linked.
  decltype(&::delete_fluid_audio_driver) DeleteAudioDriver = nullptr;
  decltype(&::delete_fluid_settings) DeleteSettings = nullptr;
  decltype(&::delete_fluid_synth) DeleteSynth = nullptr;
  decltype(&::fluid_is_soundfont) IsSoundfont = nullptr;
  decltype(&::new_fluid_audio_driver2) NewAudioDriver2 = nullptr;
  decltype(&::new_fluid_settings) NewSettings = nullptr;
  decltype(&::new_fluid_synth) NewSynth = nullptr;
  decltype(&::fluid_set_log_function) SetLogFunction = nullptr;
  decltype(&::fluid_settings_setint) SettingsSetInt = nullptr;
  decltype(&::fluid_settings_setnum) SettingsSetNum = nullptr;
  decltype(&::fluid_settings_setstr) SettingsSetStr = nullptr;
  decltype(&::fluid_synth_cc) SynthCc = nullptr;
  decltype(&::fluid_synth_channel_pressure) SynthChannelPressure = nullptr;
  decltype(&::fluid_synth_key_pressure) SynthKeyPressure = nullptr;
  decltype(&::fluid_synth_noteoff) SynthNoteOff = nullptr;
  decltype(&::fluid_synth_noteon) SynthNoteOn = nullptr;
  decltype(&::fluid_synth_pitch_bend) SynthPitchBend = nullptr;
  decltype(&::fluid_synth_program_change) SynthProgramChange = nullptr;
  decltype(&::fluid_synth_sfload) SynthSfLoad = nullptr;
  decltype(&::fluid_synth_system_reset) SynthSystemReset = nullptr;
  decltype(&::fluid_synth_write_float) SynthWriteFloat = nullptr;
  // True only when the library opened and every function above was found; otherwise some pointers
  // may be null.
  bool Loaded = false;
};

// The library's functions, loaded on the first call; callers ask FluidLoaded() first.
const FluidLibrary& Fluid() {
  // A static local is initialised once, even when several threads call first together. A failed
  // load is remembered too and not tried again.
  static const FluidLibrary library = [] {
    FluidLibrary lib;
    // The handle is never closed, since the function pointers must stay valid until the program
    // ends.
    void* handle = dlopen(FQ_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return lib;
    bool all = true;
    // The cast takes its type from the field passed in, so a field and its name string must be
    // kept in step by hand. One missing symbol makes the whole load fail.
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      all = all && fn != nullptr;
    };
    get(lib.DeleteAudioDriver, "delete_fluid_audio_driver");
    get(lib.DeleteSettings, "delete_fluid_settings");
    get(lib.DeleteSynth, "delete_fluid_synth");
    get(lib.IsSoundfont, "fluid_is_soundfont");
    get(lib.NewAudioDriver2, "new_fluid_audio_driver2");
    get(lib.NewSettings, "new_fluid_settings");
    get(lib.NewSynth, "new_fluid_synth");
    get(lib.SetLogFunction, "fluid_set_log_function");
    get(lib.SettingsSetInt, "fluid_settings_setint");
    get(lib.SettingsSetNum, "fluid_settings_setnum");
    get(lib.SettingsSetStr, "fluid_settings_setstr");
    get(lib.SynthCc, "fluid_synth_cc");
    get(lib.SynthChannelPressure, "fluid_synth_channel_pressure");
    get(lib.SynthKeyPressure, "fluid_synth_key_pressure");
    get(lib.SynthNoteOff, "fluid_synth_noteoff");
    get(lib.SynthNoteOn, "fluid_synth_noteon");
    get(lib.SynthPitchBend, "fluid_synth_pitch_bend");
    get(lib.SynthProgramChange, "fluid_synth_program_change");
    get(lib.SynthSfLoad, "fluid_synth_sfload");
    get(lib.SynthSystemReset, "fluid_synth_system_reset");
    get(lib.SynthWriteFloat, "fluid_synth_write_float");
    lib.Loaded = all;
    return lib;
  }();
  return library;
}

bool FluidLoaded() {
  return Fluid().Loaded;
}

// The steady clock never jumps when the system time is set, so differences between these values
// are true durations.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Has C linkage and the exact parameter list of ALSA's handler type, because ALSA calls it through
// that pointer.
extern "C" void NoAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// FluidSynth logs to standard error by default, and ALSA's library writes its own errors
// there: both would land on the terminal under the editor's screen.
void QuietLibraries() {
  // Both settings are process-wide, so once is enough for playback and rendering together. Fluid()
  // must have loaded before this runs.
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
      Fluid().SetLogFunction(level, nullptr, nullptr);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Looked up rather than linked: ALSA is FluidSynth's dependency, not the program's.
    if (void* set = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
      reinterpret_cast<SetHandler>(set)(&NoAlsaMessage);
  });
}

// Standard error to /dev/null while a driver opens: the sound server's client libraries
// print their own complaints when there is no server or no card.
class StderrMuted {
 public:
  // Descriptor 2 belongs to the whole process, so other threads are muted as well while this
  // object lives; keep its scope short.
  StderrMuted() {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    // Asks for a descriptor of 3 or above, so the copy never takes the place of a closed standard
    // stream. Without a saved copy nothing is redirected, as it could not be put back.
    Saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (Saved_ >= 0) dup2(null, STDERR_FILENO);
    close(null);
  }
  ~StderrMuted() {
    if (Saved_ < 0) return;
    dup2(Saved_, STDERR_FILENO);
    close(Saved_);
  }
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int Saved_ = -1;
};

// The signals a user or the system sends go to the program's main thread, where the
// terminal console handles them; the threads started meanwhile (ours and the driver's)
// inherit this mask. Faults stay unblocked: they belong to the thread that caused them.
class SignalsBlocked {
 public:
  // Changes the calling thread's mask only. The object must live across the creation of a thread,
  // since a thread copies its creator's mask when it starts.
  SignalsBlocked() {
    sigset_t set;
    sigfillset(&set);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
      sigdelset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &Old_);
  }
  // Puts back the exact former mask, so signals that were already blocked stay blocked and scopes
  // can be nested.
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &Old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t Old_;
};

// The FluidSynth set-up that playback and rendering share.
class Engine : public SynthPort {
 public:
  Engine() = default;
  // The synth was made from the settings, so it goes first. An audio driver that still calls into
  // this engine must be closed before this point.
  ~Engine() override {
    if (Synth) Fluid().DeleteSynth(Synth);
    if (Settings) Fluid().DeleteSettings(Settings);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Must succeed before StartSynth or an audio driver can use Settings.
  bool MakeSettings(const SynthSetup& setup) {
    Settings = Fluid().NewSettings();
    if (!Settings) return false;
    Fluid().SettingsSetNum(Settings, "synth.sample-rate", setup.SampleRate);
    // The font's samples stay pageable: locking 150 MB in memory is not ours to do.
    Fluid().SettingsSetInt(Settings, "synth.lock-memory", 0);
    if (!setup.AlsaDevice.empty())
      Fluid().SettingsSetStr(Settings, "audio.alsa.device", setup.AlsaDevice.c_str());
    return true;
  }

  // On failure the half-made synth is deleted again, so a non-null Synth means that its font is
  // loaded. Play relies on this to skip loading on later calls.
  bool StartSynth(const std::string& fontPath) {
    // A file that is no sound font goes on to the other loaders, whose library reports
    // through its own logger.
    StderrMuted quiet;
    Synth = Fluid().NewSynth(Settings);
    // The last argument, 1, makes the channels take their presets from the new font.
    if (Synth && Fluid().SynthSfLoad(Synth, fontPath.c_str(), 1) != FLUID_FAILED) return true;
    if (Synth) Fluid().DeleteSynth(Synth);
    Synth = nullptr;
    return false;
  }

  void Reset() override { Fluid().SynthSystemReset(Synth); }

  void Send(const MidiEvent& e) override {
    // The low four bits of the status are the channel; data bytes are cut to seven bits, the range
    // MIDI allows.
    const int ch = e.Status & 0x0F;
    const int d1 = e.Data1 & 0x7F;
    const int d2 = e.Data2 & 0x7F;
    switch (e.Status & 0xF0) {
      case 0x80:
        Fluid().SynthNoteOff(Synth, ch, d1);
        break;
      case 0x90:
        // In MIDI a note-on with velocity 0 means note-off.
        if (d2 == 0)
          Fluid().SynthNoteOff(Synth, ch, d1);
        else
          Fluid().SynthNoteOn(Synth, ch, d1, d2);
        break;
      case 0xA0:
        Fluid().SynthKeyPressure(Synth, ch, d1, d2);
        break;
      case 0xB0:
        Fluid().SynthCc(Synth, ch, d1, d2);
        break;
      case 0xC0:
        Fluid().SynthProgramChange(Synth, ch, d1);
        break;
      case 0xD0:
        Fluid().SynthChannelPressure(Synth, ch, d1);
        break;
      case 0xE0:
        // Two seven-bit halves make a 14-bit value, low half first: 0 and 64 give 8192, the
        // centre, which is no bend.
        Fluid().SynthPitchBend(Synth, ch, d1 | (d2 << 7));
        break;
      default:
        break;
    }
  }

  // Offset 0 and step 1 for each side fill two separate buffers rather than one interleaved
  // buffer.
  void Render(float* left, float* right, int frames) override {
    Fluid().SynthWriteFloat(Synth, frames, left, 0, 1, right, 0, 1);
  }

  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
};

}  // namespace

// The first call loads the library, with the cost that has. Being compiled with FluidSynth is not
// enough: the library must also be found at run time.
bool PlaybackBuilt() {
  return FluidLoaded();
}

// Three kinds of thread meet here: callers of Play, the audio thread in Pull, and the thread in
// Run. Mu orders the first and last; the audio thread never takes it and relies on the atomics
// alone.
struct SynthSound::Impl {
  explicit Impl(SynthSetup setup) : Setup(std::move(setup)) {
    int fds[2];
    // Non-blocking at both ends: a write from a signal handler cannot hang on a full pipe, and the
    // draining loop in Run ends once the pipe is empty.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      WakeRead = fds[0];
      WakeWrite = fds[1];
    }
  }

  ~Impl() {
    {
      // Run reads Quit under the same lock. The lock is released before the join, because Run
      // needs it to get as far as its check; holding it here would deadlock.
      std::lock_guard<std::mutex> lock(Mu);
      Quit = true;
    }
    Stop();
    if (Thread.joinable()) Thread.join();
    // Only now is Run certain to be finished with the driver and the pipe. The driver closes
    // before the members are destroyed, as its callback uses Eng and Player.
    std::lock_guard<std::mutex> lock(Mu);
    CloseDriver();
    if (WakeRead >= 0) close(WakeRead);
    if (WakeWrite >= 0) close(WakeWrite);
  }

  SoundError Play(const MidiSequence& seq, std::int64_t fromTick) {
    std::lock_guard<std::mutex> lock(Mu);
    // With the old driver gone its callback no longer runs, so the state below can be rewritten
    // without racing it.
    CloseDriver();
    // Until Armed is set again, Pull gives silence without touching Player or Eng. The new driver
    // can therefore call in while the font is still loading.
    Armed.store(false);
    Playing.store(false);
    Stopping.store(false);
    if (!FluidLoaded()) return SoundError::NoLibrary;
    QuietLibraries();
    // Checked only before the first successful load; later plays reuse the synth that is already
    // there.
    if (!Eng.Synth && Fluid().IsSoundfont(Setup.FontPath.c_str()) == 0) return SoundError::NoFont;
    if (!Eng.Settings && !Eng.MakeSettings(Setup)) return SoundError::NoDevice;
    // The device first: where there is none, the font is not worth loading.
    if (!Setup.Pulled && !OpenDriver()) return SoundError::NoDevice;
    if (!Eng.Synth && !Eng.StartSynth(Setup.FontPath)) {
      CloseDriver();
      return SoundError::NoFont;
    }
    Player.Start(seq, fromTick, Setup.SampleRate);
    Bpm.store(ClampBpm(seq.Bpm));
    Position.store(std::max<std::int64_t>(0, fromTick));
    // Zero frames marks the next block as the first of this playback, which makes Pull take its
    // time stamp.
    FirstNs.store(0);
    Frames.store(0);
    Faded = false;
    // Playing before Armed: the driver's thread may finish a short playback at once.
    Playing.store(true);
    // Pairs with the acquire load in Pull: once the audio thread sees true, it also sees the
    // prepared Player, Eng and Faded, which are not atomic.
    Armed.store(true, std::memory_order_release);
    // Started at most once and kept for later plays, asleep in poll between wakes. In Pulled mode
    // there is no driver to close, so none is needed.
    if (!Setup.Pulled && !Thread.joinable() && WakeRead >= 0) {
      SignalsBlocked blocked;
      Thread = std::thread([this] { Run(); });
    }
    return SoundError::None;
  }

  // Takes no lock, since a signal handler may interrupt a thread that holds Mu. The wake comes
  // last, so Run finds Playing already false.
  void Stop() {
    Stopping.store(true);
    Playing.store(false);
    Wake();
  }

  void Pull(float* left, float* right, int frames) {
    // Armed has to be tested first: Player and Faded may be read only after the acquire has seen
    // true.
    if (!Armed.load(std::memory_order_acquire) || Player.Done() || Faded) {
      Zero(left, right, frames);
      return;
    }
    if (Stopping.load()) {
      // One block fading to nothing, so that stopping does not click.
      Eng.Render(left, right, frames);
      for (int i = 0; i < frames; ++i) {
        // For 512 frames the gain runs from 511/512 down to exactly 0, meeting the silence that
        // follows.
        const float gain = 1.0f - static_cast<float>(i + 1) / static_cast<float>(frames);
        left[i] *= gain;
        right[i] *= gain;
      }
      Faded = true;
      return;
    }
    Player.Render(Eng, left, right, frames, Bpm.load());
    // Stamped after the first block is rendered. Fade and silence blocks are not counted in
    // Frames.
    if (Frames.load() == 0) FirstNs.store(NowNs());
    Frames.fetch_add(static_cast<std::uint64_t>(frames));
    // Moves once per block and drops the fraction of a tick.
    Position.store(static_cast<std::int64_t>(Player.Position()));
    if (Player.Done()) {
      // The driver must not be deleted from its own callback thread, so the work is handed to Run.
      Playing.store(false);
      Wake();
    }
  }

  // Static, to fit the C callback type; data is the this pointer that OpenDriver registered. With
  // more than two outputs only the first two are filled here.
  static int OnAudio(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<Impl*>(data);
    if (nout >= 2)
      self->Pull(out[0], out[1], len);
    else if (nout == 1)
      self->Pull(out[0], out[0], len);
    return FLUID_OK;
  }

  // Tries the names in their given order and keeps the first that opens. The caller holds Mu and
  // has made the settings.
  bool OpenDriver() {
    StderrMuted quiet;
    // Must be in force before the driver is created, as that is when its threads start.
    SignalsBlocked blocked;
    for (const std::string& name : Setup.Drivers) {
      // A name that FluidSynth does not accept is passed over, and the next one is tried.
      if (Fluid().SettingsSetStr(Eng.Settings, "audio.driver", name.c_str()) == FLUID_FAILED)
        continue;
      Driver = Fluid().NewAudioDriver2(Eng.Settings, &Impl::OnAudio, this);
      if (Driver) {
        DriverName = name;
        DeviceOpen.store(true);
        return true;
      }
    }
    return false;
  }

  // The caller holds Mu. Calling it with no driver open does nothing, so every path may call it
  // freely. DriverName keeps the last name.
  void CloseDriver() {
    if (!Driver) return;
    Fluid().DeleteAudioDriver(Driver);
    Driver = nullptr;
    DeviceOpen.store(false);
  }

  // Async-signal-safe.
  void Wake() const {
    if (WakeWrite < 0) return;
    const char c = 0;
    // A write that fails because the pipe is full loses nothing: bytes are already waiting, so the
    // reader will wake anyway.
    ssize_t ignored = write(WakeWrite, &c, 1);
    (void)ignored;
  }

  // Closes the driver once playback is over, so no thread runs while nothing plays.
  void Run() {
    for (;;) {
      pollfd p{WakeRead, POLLIN, 0};
      // An interrupted poll falls through to the checks below, which are harmless without a wake.
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
      char buf[64];
      // Empties the pipe before looking at the flags, so several wakes cost one pass and a wake
      // arriving later ends the next poll.
      while (read(WakeRead, buf, sizeof buf) > 0) {
      }
      std::lock_guard<std::mutex> lock(Mu);
      if (Quit) return;
      // Tested under Mu, which Play holds throughout. A late wake from an earlier song thus finds
      // Playing true and leaves the new song's driver open.
      if (!Playing.load()) CloseDriver();
    }
  }

  SynthSetup Setup;
  Engine Eng;
  SequencePlayer Player;  // the render thread's while Armed

  std::mutex Mu;  // the driver, the engine's start and the thread's life
  // Null whenever no device is open; guarded by Mu.
  fluid_audio_driver_t* Driver = nullptr;
  std::string DriverName;
  std::thread Thread;
  bool Quit = false;
  int WakeRead = -1;
  int WakeWrite = -1;

  std::atomic<bool> Armed{false};
  std::atomic<bool> Stopping{false};
  std::atomic<bool> Playing{false};
  std::atomic<bool> DeviceOpen{false};
  // Read afresh for every block, which is how a tempo change reaches a song that is playing.
  std::atomic<double> Bpm{120};
  std::atomic<std::int64_t> Position{0};
  std::atomic<std::uint64_t> Frames{0};
  std::atomic<std::int64_t> FirstNs{0};
  bool Faded = false;  // the render thread's
};

static_assert(std::atomic<double>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "Stop and SetTempo must be safe in a signal handler");

SynthSound::SynthSound(SynthSetup setup) : I_(std::make_unique<Impl>(std::move(setup))) {}
SynthSound::~SynthSound() = default;

SoundError SynthSound::Play(const MidiSequence& seq, std::int64_t fromTick) {
  return I_->Play(seq, fromTick);
}
void SynthSound::Stop() {
  I_->Stop();
}
// Play stores the sequence's own tempo over this value, so a tempo set beforehand does not carry
// into the next song.
void SynthSound::SetTempo(double bpm) {
  I_->Bpm.store(ClampBpm(bpm));
}
double SynthSound::Tempo() const {
  return I_->Bpm.load();
}
std::int64_t SynthSound::Position() const {
  return I_->Position.load();
}
bool SynthSound::Playing() const {
  return I_->Playing.load();
}
// For use in Pulled mode, where no driver is opened and the caller asks for the blocks itself.
void SynthSound::Pull(float* left, float* right, int frames) {
  I_->Pull(left, right, frames);
}
std::uint64_t SynthSound::FramesOut() const {
  return I_->Frames.load();
}
std::int64_t SynthSound::FirstBlockNs() const {
  return I_->FirstNs.load();
}
bool SynthSound::DeviceOpen() const {
  return I_->DeviceOpen.load();
}
// Needs the lock because a string cannot be read while Play assigns it; the call may therefore
// wait while Play loads a font.
std::string SynthSound::DriverName() const {
  std::lock_guard<std::mutex> lock(I_->Mu);
  return I_->DriverName;
}

// Uses an engine and player of its own, so a song playing elsewhere is not disturbed. On any error
// out is left untouched, since it is written only after the last check.
SoundError RenderSequence(const MidiSequence& seq, RenderedAudio* out, const SynthSetup& setup,
                          std::int64_t fromTick, double tailSeconds) {
  if (!FluidLoaded()) return SoundError::NoLibrary;
  QuietLibraries();
  if (Fluid().IsSoundfont(setup.FontPath.c_str()) == 0) return SoundError::NoFont;
  Engine eng;
  if (!eng.MakeSettings(setup)) return SoundError::NoDevice;
  if (!eng.StartSynth(setup.FontPath)) return SoundError::NoFont;
  SequencePlayer player;
  player.Start(seq, fromTick, setup.SampleRate);
  out->SampleRate = setup.SampleRate;
  out->Left.clear();
  out->Right.clear();
  // Also the step in which the player looks for the end: it tests the loudness of 512 frames at a
  // time.
  constexpr int Block = 512;
  float left[Block];
  float right[Block];
  auto append = [&](int frames) {
    out->Left.insert(out->Left.end(), left, left + frames);
    out->Right.insert(out->Right.end(), right, right + frames);
  };
  const double bpm = ClampBpm(seq.Bpm);
  while (!player.Done()) {
    player.Render(eng, left, right, Block, bpm);
    append(Block);
  }
  // Adds sound beyond the point where the player was done, straight from the synth. Half a second
  // at 44100 Hz is 22050 frames: 43 full blocks and one of 34.
  for (auto tail = static_cast<std::int64_t>(tailSeconds * setup.SampleRate); tail > 0;
       tail -= Block) {
    const int frames = static_cast<int>(std::min<std::int64_t>(tail, Block));
    eng.Render(left, right, frames);
    append(frames);
  }
  return SoundError::None;
}

#else  // built without FluidSynth

bool PlaybackBuilt() {
  return false;
}

// Keeps only the tempo, so that Tempo still returns what SetTempo stored, within the same limits.
struct SynthSound::Impl {
  explicit Impl(SynthSetup) {}
  std::atomic<double> Bpm{120};
};

SynthSound::SynthSound(SynthSetup setup) : I_(std::make_unique<Impl>(std::move(setup))) {}
SynthSound::~SynthSound() = default;

SoundError SynthSound::Play(const MidiSequence&, std::int64_t) {
  return SoundError::NotBuilt;
}
void SynthSound::Stop() {}
void SynthSound::SetTempo(double bpm) {
  I_->Bpm.store(ClampBpm(bpm));
}
double SynthSound::Tempo() const {
  return I_->Bpm.load();
}
std::int64_t SynthSound::Position() const {
  return 0;
}
bool SynthSound::Playing() const {
  return false;
}
// Fills the buffers all the same, so a caller never hears what they held before.
void SynthSound::Pull(float* left, float* right, int frames) {
  Zero(left, right, frames);
}
std::uint64_t SynthSound::FramesOut() const {
  return 0;
}
std::int64_t SynthSound::FirstBlockNs() const {
  return 0;
}
bool SynthSound::DeviceOpen() const {
  return false;
}
std::string SynthSound::DriverName() const {
  return "";
}

SoundError RenderSequence(const MidiSequence&, RenderedAudio*, const SynthSetup&, std::int64_t,
                          double) {
  return SoundError::NotBuilt;
}

#endif

}  // namespace fq
