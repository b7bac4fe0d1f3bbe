// File: the binary file stream every log format and reference file is built on.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "logfile/read_problem.h"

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

// A filebuf that lets File reach its buffers directly: a line is found with
// one memchr instead of a call per character, and a record that fits the
// buffer is copied in or out with one memcpy.
class ScanFileBuf : public std::filebuf {
 public:
  using std::filebuf::egptr;
  using std::filebuf::epptr;
  using std::filebuf::gbump;
  using std::filebuf::gptr;
  using std::filebuf::pbump;
  using std::filebuf::pptr;

  // Standard input read from a pipe: its first bytes, which detection has
  // taken already, are given out first (from storage that outlives the
  // stream), and the file's own buffer takes over once they are used up.
  void Replay(const char* bytes, std::size_t n, char* ownBuffer) {
    if (n == 0) return;
    mapBytes = 0;
    ownBuffer_ = ownBuffer;
    char* b = const_cast<char*>(bytes);
    setg(b, b, b + n);
  }
  int_type underflow() override {
    mapBytes = 0;  // the bytes the line feed map describes are read over
    if (ownBuffer_ != nullptr && gptr() == egptr()) {
      setg(ownBuffer_, ownBuffer_, ownBuffer_);
      ownBuffer_ = nullptr;
    }
    return std::filebuf::underflow();
  }

#ifdef TARVUNE_FUZZ_NULL_SINK
  // The fuzz build writes its outputs to /dev/null. There the buffer is
  // filled as for a file and dropped where a file's would be written, so
  // that no output is opened, written and closed by the system for every
  // input (see File::Open).
  void OpenSink(char* buffer, std::size_t size) {
    sink_ = true;
    setp(buffer, buffer + size);
  }
  void CloseSink() {
    sink_ = false;
    setp(nullptr, nullptr);
  }
  bool IsSink() const { return sink_; }

 protected:
  int_type overflow(int_type c) override {
    if (!sink_) return std::filebuf::overflow(c);
    setp(pbase(), epptr());
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return sink_ ? std::streambuf::xsputn(s, n) : std::filebuf::xsputn(s, n);
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override {
    if (!sink_) return std::filebuf::seekoff(off, way, which);
    setp(pbase(), epptr());
    return way == std::ios_base::beg ? pos_type(off) : pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return sink_ ? seekoff(off_type(pos), std::ios_base::beg, which) : std::filebuf::seekpos(pos, which);
  }
  int sync() override { return sink_ ? 0 : std::filebuf::sync(); }

 private:
  bool sink_ = false;
#endif

 public:
  // File's map of the line feeds in the read buffer covers the mapBytes
  // bytes from mapFrom. Every refill of the buffer empties it; a seek
  // leaves no byte of the buffer to be read, so the map is not used after
  // one.
  const char* mapFrom = nullptr;
  std::size_t mapBytes = 0;

 private:
  char* ownBuffer_ = nullptr;  // set while replayed bytes are given out
};

// Opens standard input or output for "-" (File::Open): the system's names
// for them, each opened as a file of its own.
inline constexpr const char* kStandardInputPath = "/dev/stdin";
inline constexpr const char* kStandardOutputPath = "/dev/stdout";

class File : public std::iostream {
 public:
  File();
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Stores a private copy of name, opens it with mode; 1 when the stream is
  // then usable, else 0. A null name gives 0 and leaves the stream alone; a
  // name that is a directory gives 0. "-" is standard input (read from its
  // first byte, also after detection has looked at it) or standard output
  // (written at its end, never refused as existing).
  int Open(const char* name, unsigned mode);
  virtual int Close();

  // Reads exactly n bytes; a short read sets endOfInput and returns 0. A
  // read the system refuses (the name is a directory, an I/O error) makes
  // the stream bad and returns 0 without endOfInput: not the end, an error.
  int Read(void* buffer, int n) {
    // A record that lies wholly in the read buffer is copied straight out.
    char* g = buf_.gptr();
    if (n > 0 && buf_.egptr() - g >= n && !fail() && !bad()) {
      std::memcpy(buffer, g, static_cast<std::size_t>(n));
      buf_.gbump(n);
      return 1;
    }
    return ReadSlow(buffer, n);
  }
  // Reads up to n bytes and returns how many it got, so that a last record
  // shorter than the others is seen. Only when no byte at all is left does
  // it set endOfInput (as Read does) and return 0.
  int ReadUpTo(void* buffer, int n);
  // Reads one record of a binary log: 1 when all n bytes were there. At the
  // end of the input it returns 0 with AtEnd() set, also when all that is
  // left is a part of a record that holds only padding (IsPadding). Any other
  // part of a record returns 0 without AtEnd(): the file was cut, a read
  // error after the whole records.
  int ReadRecord(void* buffer, int n);
  // Writes n bytes; 0 when the stream failed. A failed write is remembered.
  int Write(const void* buffer, int n) {
    // A record that fits the write buffer is copied straight in.
    char* p = buf_.pptr();
    if (n > 0 && buf_.epptr() - p >= n && !fail() && !bad()) {
      std::memcpy(p, buffer, static_cast<std::size_t>(n));
      buf_.pbump(n);
      return 1;
    }
    return WriteSlow(buffer, n);
  }
  // Reads one line of at most n-1 characters (line feed consumed, not
  // stored) as NUL-terminated text. 0 at the end of the input, and 0 with
  // the stream bad when the system's read fails.
  int GetLine(char* buffer, int n);
  // The same, also giving the length of the stored text as a C string (up
  // to its first NUL, what strlen of the buffer gives) without another pass
  // over it.
  int GetLine(char* buffer, int n, std::size_t* textLength);
  // For line parsers that work in place: the next line (up to, not
  // including, its line feed) where it lies in the read buffer, when it is
  // there whole and holds fewer than maxChars characters; the line and its
  // line feed are consumed and *length is its length. Otherwise nullptr,
  // consuming nothing (also when the buffer must be refilled first): GetLine
  // then reads the line as usual. The text stays valid until the next read
  // from the file.
  // Each buffer's line feeds are found in one pass over it, as a map of
  // bits (one a byte); a line is then found in its word of the map, or the
  // next. The stream's state was checked when the map was made.
  const char* PeekLine(std::size_t maxChars, std::size_t* length) {
    char* const g = buf_.gptr();
    const std::size_t at = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(g) -
                                                    reinterpret_cast<std::uintptr_t>(buf_.mapFrom));
    if (at < buf_.mapBytes) {
      uint64_t feeds = lineFeeds_[at / 64] >> (at % 64);
      std::size_t n;
      if (feeds != 0) {
        n = static_cast<std::size_t>(std::countr_zero(feeds));
      } else {
        const std::size_t next = (at | 63) + 1;
        if (next >= buf_.mapBytes || (feeds = lineFeeds_[next / 64]) == 0) return PeekLineSlow(maxChars, length);
        n = next + static_cast<std::size_t>(std::countr_zero(feeds)) - at;
      }
      if (n < maxChars && n < static_cast<std::size_t>(buf_.egptr() - g)) {
        *length = n;
        buf_.gbump(static_cast<int>(n + 1));
        return g;
      }
    }
    return PeekLineSlow(maxChars, length);
  }
  // Non-zero once the end of the input has been reached.
  int AtEnd() const { return endOfInput != 0 || eof(); }
  // Text after the last '.' of the file name, or nullptr.
  const char* Extension() const;
  // Input type number from the first bytes (kDetectSpan of them), the
  // name's extension breaking ties (DetectInputType).
  int DetectType();
  // How many first bytes the last DetectType found (0: an empty file, or
  // one that could not be read).
  std::size_t DetectedBytes() const { return detectedBytes_; }
  // Reads past a UTF-8 byte order mark and the blank lines (of blanks,
  // tabs and CRs) before the first line that holds anything; the stream is
  // left at that line's first byte. Returns the number of lines passed, so
  // that a text reader counts its lines as an editor shows them. For use
  // right after Open.
  unsigned SkipLeadingBlankLines();
  // For a binary reader whose ReadRecord gave 0 before the end: the
  // problem of record number record (from 1) of size bytes at offset, a
  // file cut inside it, or a read the system refused.
  void NoteRecordNotRead(uint64_t record, uint64_t offset, int size);
  // Why the last Open failed: the system's error number (0: none known).
  int OpenError() const { return openError_; }

  // What a reader refused and where (ReadProblem); the run prints it after
  // its message.
  ReadProblem problem;

  // For binary writers that build a record in place: room for n bytes
  // straight in the write buffer, or nullptr when the buffer cannot take
  // them now (the record is then built elsewhere and given to Write).
  // EndWrite(n) completes a record built in that room.
  uint8_t* BeginWrite(int n) {
    char* p = buf_.pptr();
    if (n > 0 && buf_.epptr() - p >= n && !fail() && !bad()) return reinterpret_cast<uint8_t*>(p);
    return nullptr;
  }
  void EndWrite(int n) { buf_.pbump(n); }
  // For binary readers: the next n bytes straight in the read buffer, or
  // nullptr when they are not all there yet (then Read them). EndRead(n)
  // steps over them.
  const uint8_t* BeginRead(int n) {
    char* g = buf_.gptr();
    if (n > 0 && buf_.egptr() - g >= n && !fail() && !bad()) return reinterpret_cast<const uint8_t*>(g);
    return nullptr;
  }
  void EndRead(int n) { buf_.gbump(n); }

  // Seeks to an absolute position; no effect once the stream is at its end
  // or has failed (those states are never cleared).
  void SeekTo(std::streamoff position);
  // True when any write to this file failed, including the final flush.
  bool WriteFailed() const { return writeFailed_; }
  // For a writer whose own spool could not be written or read back (a
  // temporary file past the system's limits): the output is not whole,
  // which the run reports as a failed write.
  void MarkWriteFailed() { writeFailed_ = true; }
  const char* FileName() const { return fileName ? fileName.get() : nullptr; }

  int16_t endOfInput = 0;
  std::unique_ptr<char[]> fileName;

 private:
  // The fuzz build makes it small, so that its short inputs cross buffer
  // ends as long logs do.
#ifdef TARVUNE_STREAM_BUFFER_SIZE
  static constexpr std::size_t kStreamBufferSize = TARVUNE_STREAM_BUFFER_SIZE;
#else
  static constexpr std::size_t kStreamBufferSize = 1 << 16;
#endif
  // Closes the stream when it is open; false when its last write failed.
  bool CloseStream();
  int OpenStandardStream();
  int ReadSlow(void* buffer, int n);
  // PeekLine where the map does not give the line: the state checked, the
  // map made anew when it does not cover the next byte, the bytes past it
  // searched as they lie.
  const char* PeekLineSlow(std::size_t maxChars, std::size_t* length);
  // Maps the line feeds of the whole 64-byte blocks from from to end.
  void MapLineFeeds(const char* from, const char* end);
  int WriteSlow(const void* buffer, int n);
  std::unique_ptr<char[]> ioBuffer_;
  // The line feed map: bit i of word w for byte 64*w+i from buf_.mapFrom.
  // Made when a line is first peeked (an output never needs it).
  static constexpr std::size_t kMapWords = (kStreamBufferSize + 63) / 64;
  std::unique_ptr<uint64_t[]> lineFeedMap_;
  uint64_t* lineFeeds_ = nullptr;
  ScanFileBuf buf_;
  bool writeFailed_ = false;
  bool writing_ = false;
  int openError_ = 0;
  std::size_t detectedBytes_ = 0;
};

}  // namespace tarvune
