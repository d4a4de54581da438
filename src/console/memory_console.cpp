#include "console/memory_console.h"

namespace fq {

int MemoryConsole::PrinterOpen() {
  Printed.clear();
  PrinterWrites = 0;
  PrinterIsOpen = PrinterOpenError == 0;
  return PrinterOpenError;
}

int MemoryConsole::PrinterWrite(std::string_view bytes) {
  if (!PrinterIsOpen) return PrinterOpenError ? PrinterOpenError : 5;
  ++PrinterWrites;
  if (PrinterFailAtWrite != 0 && PrinterWrites >= PrinterFailAtWrite) return 5;
  Printed.append(bytes);
  return 0;
}

int MemoryConsole::PrinterClose() {
  PrinterIsOpen = false;
  return 0;
}

}  // namespace fq
