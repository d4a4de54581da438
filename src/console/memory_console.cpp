#include "console/memory_console.h"

#include "console/free_memory.h"

namespace fq {

int MemoryConsole::PrinterOpen() {
  if (Spooler) return Spooler->Open();
  Printed.clear();
  PrinterWrites = 0;
  PrinterIsOpen = PrinterOpenError == 0;
  return PrinterOpenError;
}

int MemoryConsole::PrinterWrite(std::string_view bytes) {
  if (Spooler) return Spooler->Write(bytes);
  if (!PrinterIsOpen) return PrinterOpenError ? PrinterOpenError : 5;
  ++PrinterWrites;
  if (PrinterFailAtWrite != 0 && PrinterWrites >= PrinterFailAtWrite) return 5;
  Printed.append(bytes);
  return 0;
}

int MemoryConsole::PrinterClose() {
  if (Spooler) return Spooler->Close();
  PrinterIsOpen = false;
  return 0;
}

}  // namespace fq

namespace fq {

std::uint64_t MemoryConsole::FreeMemory() {
  return RealFreeMemory ? FreeMemoryNow() : FreeBytes;
}

}  // namespace fq
