#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>

#include "console/files.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/sound.h"

namespace fq {

// The platform as the program sees it: the text screen, the keyboard, the printer, the
// files, the sound and the free-memory query. The terminal back-end and the in-memory back-end of
// the tests derive from it.
class Console {
 public:
  virtual ~Console() = default;

  Screen Scr;
  FileSystem Files;

  // Is a key (or a mouse report or a paste) waiting? Never blocks and takes nothing.
  bool KeyPressed();
  // Blocks until a key is waiting and leaves it there. The screen is shown first.
  void WaitForKey();
  // The same, but for at most timeoutMs (a play marker moves meanwhile): true when a key
  // is waiting.
  bool WaitForKeyFor(int timeoutMs);
  // Takes the next input whole, waiting for one if needed.
  InputEvent ReadInput();
  // Takes the next key byte, waiting for one if needed: an extended key gives 0, then its
  // code. A mouse report reads as the extended key Key::Unknown; a paste as the keys its
  // text would have been typed as (its first 64 KiB). Only the places that read single
  // bytes on purpose use this; everything else uses ReadInput.
  std::uint8_t ReadKey();
  // Puts the keys a paste's text would have been typed as at the front of the queue.
  void TypeOutPaste(std::string_view text);
  // Shows the screen now, for a notice that stands while the program works.
  void Show() { Present(); }

  // The printer. Each returns 0 or an error code.
  virtual int PrinterOpen() = 0;
  virtual int PrinterWrite(std::string_view bytes) = 0;
  virtual int PrinterClose() = 0;

  // Free memory in bytes.
  virtual std::uint64_t FreeMemory() = 0;

  // Where songs are played.
  virtual SoundSink& Sound() = 0;

  // Hands a control sequence to the terminal itself rather than to the screen: the one
  // that puts text on the system clipboard.
  virtual void SendToTerminal(std::string_view sequence) { (void)sequence; }

 protected:
  // Moves keys that have arrived into Keys_. With block set, waits until at least one
  // key has arrived.
  virtual void Fetch(bool block) = 0;
  // The same, waiting at most timeoutMs for a key to arrive.
  virtual void FetchFor(int timeoutMs) {
    (void)timeoutMs;
    Fetch(false);
  }
  // Shows the screen: called when the program waits for a key and none is queued.
  virtual void Present() {}

  // Queues a key byte as the DOS forms come: 0 waits for the extended code after it.
  void QueueByte(std::uint8_t b);
  void QueueInput(InputEvent e) { Input_.push_back(std::move(e)); }

  std::deque<InputEvent> Input_;
  // The 0 of the front extended key has been read by ReadKey, its code not yet.
  bool HalfRead_ = false;
  // A 0 byte queued without its code yet.
  bool PendingZero_ = false;
};

}  // namespace fq
