#pragma once

// Giving memory back while the program only waits (hidden in the tray).
namespace MemoryTrim {

// Lets go of the pages this process holds of files it maps read-only (the
// code and constants of its libraries): the system keeps them in its cache
// and maps them in again, without reading the disk, when they are used
// next. Changes nothing the program sees. Linux only; elsewhere nothing.
void dropUnchangedFilePages();

} // namespace MemoryTrim
