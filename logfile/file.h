// File: the binary file stream every log format and reference file is built on.
#pragma once

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace tarvune {

// Open mode bits as given to File::Open.
enum OpenMode : unsigned {
  kModeIn = 0x01,
  kModeOut = 0x02,
  kModeNoReplace = 0x40,
  kModeBinary = 0x100,
  kInputMode = kModeIn | kModeBinary,                    // 0x101
  kOutputMode = kModeOut | kModeNoReplace | kModeBinary, // 0x142
};

// A filebuf that lets File scan its read buffer directly, so that a line is
// found with one memchr instead of a call per character.
class ScanFileBuf : public std::filebuf {
 public:
  using std::filebuf::egptr;
  using std::filebuf::gbump;
  using std::filebuf::gptr;
  using std::filebuf::underflow;
};

class File : public std::iostream {
 public:
  File();
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Stores a private copy of name, opens it with mode; 1 when the stream is
  // then usable, else 0. A null name gives 0 and leaves the stream alone; a
  // name that is a directory gives 0.
  int Open(const char* name, unsigned mode);
  virtual int Close();

  // Reads exactly n bytes; a short read sets endOfInput and returns 0. A
  // read the system refuses (the name is a directory, an I/O error) makes
  // the stream bad and returns 0 without endOfInput: not the end, an error.
  int Read(void* buffer, int n);
  // Reads up to n bytes and returns how many it got, so that a last record
  // shorter than the others is seen. Only when no byte at all is left does
  // it set endOfInput (as Read does) and return 0.
  int ReadUpTo(void* buffer, int n);
  // Writes n bytes; 0 when the stream failed. A failed write is remembered.
  int Write(const void* buffer, int n);
  // Reads one line of at most n-1 characters (line feed consumed, not
  // stored) as NUL-terminated text. 0 at the end of the input, and 0 with
  // the stream bad when the system's read fails.
  int GetLine(char* buffer, int n);
  // Non-zero once the end of the input has been reached.
  int AtEnd() const;
  // Text after the last '.' of the file name, or nullptr.
  const char* Extension() const;
  // Input type number from the name's extension and the first 80 bytes.
  int DetectType();

  // Seeks to an absolute position; no effect once the stream is at its end
  // or has failed (those states are never cleared).
  void SeekTo(std::streamoff position);
  // True when any write to this file failed, including the final flush.
  bool WriteFailed() const { return writeFailed_; }
  const char* FileName() const { return fileName ? fileName.get() : nullptr; }

  int16_t endOfInput = 0;
  std::unique_ptr<char[]> fileName;

 private:
  std::unique_ptr<char[]> ioBuffer_;
  ScanFileBuf buf_;
  bool writeFailed_ = false;
  bool writing_ = false;
};

}  // namespace tarvune
